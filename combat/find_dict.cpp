/*
 * Searches in list order with an exact, case-sensitive comparison, passing over null records and
 * those without a text name.
 */
#include "combat/combatant.h"

namespace gravindor {

Record find_dict(std::string_view what, const std::vector<Record>& where) {
    for (const Record& r : where) {
        if (!r || !r->is_object()) continue;
        auto name = r->find("name");
        if (name != r->end() && name->is_string() && name->get<std::string>() == what) return r;
    }
    return nullptr;
}

}  // namespace gravindor
