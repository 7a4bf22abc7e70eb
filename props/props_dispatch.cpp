// The prop kinds the dispatch knows and the chest styles, registered in their table order.
#include "props/props.h"

namespace props {

// Fills the tables that turn a prop kind or a chest style into its drawing function. gem_prop fits
// gem to the signature the other makers have, taking the colour from the prop's name and a pale
// tint when no gem word is found.
void gem_prop(Builder& b, double, double, double, const std::string& name) {
    gem(b, 0, 0, 0, 0.16, gem_colour(name).value_or(Colour{0.8, 0.8, 0.9}));
}

void register_furniture() {
    using P = Placement;
    register_maker("bookcase", P::wall, bookcase);
    register_maker("desk", P::free, desk);
    register_maker("chest", P::free, chest);
    register_maker("clock", P::wall, clock);
    register_maker("pot", P::free, pot);
    register_maker("plinth", P::free, plinth);
    register_maker("statue", P::free, statue);
    register_maker("rock", P::free, rock);
    register_maker("bush", P::free, bush);
    register_maker("safe", P::wall, safe);
    register_maker("sign", P::free, sign);
    register_maker("phone", P::free, phone);
    register_maker("ruin", P::free, shattered_statue);
    register_maker("gem", P::free, gem_prop);

    register_container("crate", c_crate);
    register_container("barrel", c_barrel);
    register_container("vase", c_vase);
    register_container("urn", c_urn);
    // This is the container c_pot, not the free-standing pot registered above; the shared word is
    // harmless because kinds and styles are registered separately.
    register_container("pot", c_pot);
    register_container("coffin", c_coffin);
    register_container("sarcophagus", c_sarcophagus);
    register_container("log", c_log);
}

}  // namespace props
