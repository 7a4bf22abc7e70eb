#include "hero/bag.h"

namespace gravindor {

bag_item::bag_item() = default;

}  // namespace gravindor
