/*
 * Searches and edits JSON records by the text they hold, for pages that rename or delete things.
 * deep_has and deep_replace walk a value depth first; other_uses runs deep_has over the world's
 * tables and turns each hit into a phrase for a message. lines_editor works on its record in
 * place, so a change stands as soon as it is entered. spell_names fills a cache that later calls
 * share and that the registered clearing function can empty again.
 */
#include "builder/catalog_uses.h"

#include "audio/assets.h"
#include "base/state_record.h"
#include "builder/builder.h"
#include "npcs/npc.h"
#include "world/world_lists.h"
#include "world/world_objects.h"
#include "tables/tables.h"

namespace builder {

bool deep_has(const Json& obj, const std::string& text) {
    // Compares the whole value, so "heal" does not match "heal all". Numbers, booleans and null
    // fall through to false.
    if (obj.is_string()) return obj.get_ref<const std::string&>() == text;
    if (obj.is_object() || obj.is_array())
        for (const Json& v : obj)
            if (deep_has(v, text)) return true;
    return false;
}

int deep_replace(Json& obj, const std::string& old, const std::string& replacement) {
    int n = 0;
    if (obj.is_object() || obj.is_array())
        for (Json& v : obj) {
            // Text is replaced through its container, so a bare string passed as obj stays as it
            // is and counts 0. The replacement is not searched again, so a new text that contains
            // the old one cannot loop.
            if (v.is_string() && v.get_ref<const std::string&>() == old) {
                v = replacement;
                ++n;
            } else {
                n += deep_replace(v, old, replacement);
            }
        }
    return n;
}

namespace {

std::string field_or(const Json* rec, const char* key, const std::string& fallback) {
    // A missing record, a missing key, a value that is not text and an empty text all give the
    // fallback, so a message has something to name.
    if (rec && rec->is_object())
        if (auto it = rec->find(key); it != rec->end() && it->is_string() && !it->get<std::string>().empty())
            return it->get<std::string>();
    return fallback;
}

}  // namespace

std::vector<std::string> other_uses(const std::string& text, bool party) {
    std::vector<std::string> out;
    if (party) {
        for (const Record& a : tables::allies_list)
            if (a && deep_has(*a, text)) out.push_back("the ally " + field_or(a.get(), "name", "?"));
        if (tables::party_classes.is_object())
            for (const auto& [key, cls] : tables::party_classes.items())
                if (deep_has(cls, text)) out.push_back("the class " + key);
        return out;
    }
    for (const Record& scene : tables::scenes_list)
        if (scene && deep_has(*scene, text))
            out.push_back("the cutscene " + field_or(scene.get(), "name", field_or(scene.get(), "id", "?")));
    for (const gravindor::npc* n : gravindor::npc_list) {
        const Json* rec = n->dict.get();
        if (!rec || !rec->is_object()) continue;
        auto quest = rec->find("quest");
        // Only the quest is searched here. A name in an NPC's stock is a held copy, which
        // embedded_places finds.
        if (quest == rec->end() || quest->is_null() || quest->empty()) continue;
        if (deep_has(*quest, text)) out.push_back("the quest giver " + field_or(rec, "name", n->id));
    }
    for (const gravindor::obstacle* o : gravindor::obstacles_list)
        if (o->dict && deep_has(*o->dict, text)) out.push_back("the obstacle " + field_or(o->dict.get(), "name", o->id));
    for (const gravindor::exit* e : gravindor::all_exits)
        if (e->dict && deep_has(*e->dict, text)) out.push_back("the exit " + field_or(e->dict.get(), "name", "?"));
    for (const Record& q : tables::all_quests)
        if (q && deep_has(*q, text)) out.push_back("the quest " + field_or(q.get(), "name", "?"));
    return out;
}

void lines_editor(Json& item, const std::string& key, const std::string& label, const std::string& hint) {
    if (!item.contains(key) || !item[key].is_array()) item[key] = Json::array();
    for (;;) {
        Json& lines = item[key];
        std::vector<std::string> texts;
        // A line that is not text is shown as its JSON rather than skipped, which keeps texts and
        // lines the same length, so the index chosen from one fits the other.
        for (const Json& l : lines) texts.push_back(l.is_string() ? l.get<std::string>() : l.dump());
        const ListChoice<ListExtra> chosen =
            list_page(label + ", " + std::to_string(texts.size()) + ". " + hint, texts, "Add one", ". ");
        if (chosen.back()) return;
        if (chosen.extra) {
            if (const Typed typed = ask_text("Type the new line.")) lines.push_back(*typed);
            continue;
        }
        const std::size_t i = *chosen.thing;
        // Refers to the copy in texts, so it stays readable whatever happens to the stored line.
        const std::string& line = texts[i];
        const std::optional<std::size_t> act = menu({"Change it", "Remove it", "Back"}, line);
        if (act == 0u) {
            if (const Typed typed = ask_text("Type the new line.", line)) lines[i] = *typed;
        } else if (act == 1u) {
            if (lines.size() == 1 && !yes("That is the only one. Remove it anyway?")) continue;
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

namespace {
std::vector<std::string> spell_names_cache;
const state_record::Register spell_names_state = GRAVINDOR_STATE(
    "builder::(anonymous namespace)::", Lasts::process, Stage::data, [] { spell_names_cache.clear(); },
    spell_names_cache);
}  // namespace

std::vector<std::string> spell_names() {
    std::vector<std::string>& cache = spell_names_cache;
    // Empty stands for not read yet, so a file that loads but holds no names is also read again on
    // the next call.
    if (cache.empty()) {
        try {
            const Json spells = assets::load_json("spells.json");
            for (const Json& s : spells)
                if (s.is_object() && s.contains("name") && s["name"].is_string()) cache.push_back(s["name"].get<std::string>());
        } catch (...) {
            // No spells file to read: the pools hold the names the records have, and any name can
            // still be typed.
            cache.clear();
        }
    }
    return cache;
}

}  // namespace builder
