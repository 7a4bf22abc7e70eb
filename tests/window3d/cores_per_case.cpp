// Every case of this program plays a whole game in the 3D view: the game's thread and the two
// rasterizer threads the 3D tests allow (LP_NUM_THREADS) mostly take turns, a frame drawn while
// the game waits for it, and keep about two cores busy.
extern "C" const int gravindor_cores_per_case = 2;
