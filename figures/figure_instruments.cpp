// The instruments a figure plays are made together with the posing that plays them, which knows how
// each is held. Until then a player's hands are empty: the build still marks what is played
// (guitar_on, play_kind), so the 3D view finds its players, and draws nothing from the generator here.
#include "figures/figure.h"

namespace avatar {

void Figure::build_guitar(size_t /*chest*/, const props::Colour& /*colour*/) {}

void Figure::build_instrument(const std::string& /*kind*/, size_t /*chest*/,
                              const props::Colour& /*colour*/) {}

}  // namespace avatar
