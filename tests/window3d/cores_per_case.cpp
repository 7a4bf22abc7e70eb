// Every case of this program plays a whole game in the 3D view: the game's thread and the two
// rasterizer threads the 3D tests allow (LP_NUM_THREADS) keep three cores busy.
extern "C" const int gravindor_cores_per_case = 3;
