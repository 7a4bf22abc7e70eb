// Every mutable variable of the game with static storage (namespace scope or a function's static) is
// on a record: the state record with what clears it, or the hook record. The compiler's own view of
// the sources finds the definitions; the symbols of the library the tests link name each one in
// full, and the records hold each variable itself, so an entry covers the one variable it was given
// and no other of the same bare name. A variable a file adds is named here until its file registers
// it; an entry registered in another file than the variable's, or under another name than the
// variable's own, is named too.
#include <dlfcn.h>
#include <unistd.h>
#include <gtest/gtest.h>
#include <link.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/hook_slots.h"
#include "base/state_record.h"
#include "tests/floors/clang_pass.h"
#include "tests/support/build_dirs.h"

namespace {

// One mutable definition as the compiler sees it, with the qualified name its symbol gives it.
struct Definition {
    std::string file;  // from the source folder down
    int line = 0;
    std::string name;       // unqualified, as the compiler names the declaration
    std::string qualified;  // "world_sound::(anonymous namespace)::season_cache"; empty when no symbol is
    bool callable = false;  // it holds a function to call: a std::function, a function pointer, a list of them
    // The members of its class that hold a function to call (`hooks.open` of a global `hooks`).
    std::vector<std::string> callable_members;
    bool operator<(const Definition& o) const {
        return std::tie(file, line, name) < std::tie(o.file, o.line, o.name);
    }
};

// A data symbol of the library, as its symbol table has it.
struct Symbol {
    std::uint64_t address = 0;  // from the library's load base; for thread-local ones, in its block
    std::uint64_t size = 0;
    bool thread_local_ = false;
    std::string name;
};

using clang_pass::run;

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        out.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return out;
}

// The demangler's ABI tags ("exit_dicts[abi:cxx11]") are no part of a name as written.
std::string without_abi_tags(std::string name) {
    static const std::regex tag(R"(\[abi:[^\]]*\])");
    return std::regex_replace(name, tag, "");
}

std::string last_part(const std::string& name) {
    const std::size_t at = name.rfind("::");
    return at == std::string::npos ? name : name.substr(at + 2);
}

// A path as a compiler or its debug information gives it (absolute, or from the build folder:
// "../audio/sounds.h", "/src/build/../audio/sounds.h"), from the source folder down.
std::string from_root(const std::string& path, const std::string& from = GRAVINDOR_SOURCE_DIR) {
    std::filesystem::path p(path);
    if (p.is_relative()) p = std::filesystem::path(test_support::binary_dir()) / p;
    std::string out = p.lexically_normal().generic_string();
    const std::string root = std::filesystem::path(from).lexically_normal().generic_string() + "/";
    if (out.starts_with(root)) out.erase(0, root.size());
    return out;
}

struct Unit {
    std::string source;  // the unit the build compiles (six sources to one)
    std::string object;  // what it compiles into
    std::string extra;   // clang-query's extra arguments: another configuration's definitions
    std::string flags;   // the command's flags, for a unit the compile commands do not hold
};

// The configurations the project builds besides the plain one, each as the definitions that make
// it: the developer build (map builder, quick save).
const std::pair<const char*, const char*> kConfigurations[] = {
    {"the developer build", " --extra-arg=-UGRAVINDOR_DEVELOPER_MODE --extra-arg=-DGRAVINDOR_DEVELOPER_MODE=1"},
};

// Whether a file's preprocessor asks which configuration it is in (an #if on the developer mode),
// so that another configuration compiles other code of it.
bool asks_configuration(const std::string& text) {
    static const std::regex conditional(R"((^|\n)\s*#\s*(if|ifdef|ifndef|elif)\b[^\n]*GRAVINDOR_DEVELOPER_MODE)");
    return std::regex_search(text, conditional);
}

// The game's own units, as the build compiles them: the library's (its unity units and the files
// kept out of them) and the program's own main.
std::vector<Unit> game_units() {
    std::ifstream in(test_support::binary_dir() + "/compile_commands.json");
    std::vector<Unit> out;
    if (!in) return out;
    static const std::regex output(R"((?:^|\s)-o\s+(\S+))");
    const nlohmann::json commands = nlohmann::json::parse(in);
    for (const nlohmann::json& c : commands) {
        const std::string file = c.at("file").get<std::string>();
        std::smatch o;
        const std::string cmd = c.at("command").get<std::string>();
        const bool object_of = std::regex_search(cmd, o, output);
        if (file.find("/gravindor_objects.dir/") == std::string::npos &&
            !(object_of && (o[1].str().find("CMakeFiles/gravindor.dir/") != std::string::npos ||
                            o[1].str().find("CMakeFiles/gravindor_objects.dir/") != std::string::npos)))
            continue;
        std::smatch m;
        const std::string command = c.at("command").get<std::string>();
        if (!std::regex_search(command, m, output)) continue;
        std::string object = m[1];
        if (!object.starts_with("/")) object = c.at("directory").get<std::string>() + "/" + object;
        out.push_back({file, object, "", ""});
    }
    return out;
}

std::string text_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The units read again as each other configuration compiles them: those whose sources ask which
// one they are in, every unit when a header of the game's asks (it may be read anywhere).
std::vector<Unit> units_of_other_configurations(const std::vector<Unit>& units) {
    const std::string root = std::string(GRAVINDOR_SOURCE_DIR) + "/";
    bool a_header_asks = false;
    for (const char* folder : {"base", "core", "game", "options", "hero", "party", "npcs", "monsters", "combat",
                               "story", "sensing", "world", "world_sound", "menus", "window", "speech", "audio",
                               "audio3d", "sevenz", "tables", "update", "art2d", "view3d", "props", "figures",
                               "holiday", "builder"}) {
        if (!std::filesystem::is_directory(root + folder)) continue;
        for (const auto& e : std::filesystem::recursive_directory_iterator(root + folder))
            if (e.is_regular_file() && e.path().extension() != ".cpp" && asks_configuration(text_of(e.path())))
                a_header_asks = true;
    }
    static const std::regex included(R"re(^#include "([^"]+)")re");
    std::vector<Unit> out;
    for (const Unit& u : units) {
        bool asks = a_header_asks;
        const std::string text = text_of(u.source);
        asks = asks || asks_configuration(text);
        std::istringstream lines(text);
        for (std::string line; !asks && std::getline(lines, line);) {
            std::smatch m;
            if (std::regex_search(line, m, included)) asks = asks_configuration(text_of(m[1]));
        }
        if (!asks) continue;
        for (const auto& [name, extra] : kConfigurations) out.push_back({u.source, u.object, extra, u.flags});
    }
    return out;
}

// What the pass asks clang for, in this order: the variables with static storage that are not
// const (references among them: one is bound once, but what it is bound to, often `*new ...` held
// for the process, is its to put back or keep), a static member defined outside its class too; the
// const ones, of which a smart pointer or a const pointer to what is not const holds mutable data,
// whatever alias spells its type; and the const objects of a class, each with every field of its
// class and every field of a field's class of the game's own, of which one with a `mutable` field
// or a field that points at what is not const holds mutable data.
const std::string kMatchers =
    " -c 'set output dump'"
    " -c 'match varDecl(hasGlobalStorage(), unless(isConstexpr()), unless(hasType(isConstQualified())), "
    "isDefinition(), unless(isExpansionInSystemHeader()))'"
    " -c 'match varDecl(hasGlobalStorage(), unless(isConstexpr()), hasType(isConstQualified()), "
    "isDefinition(), unless(isExpansionInSystemHeader()))'"
    " -c 'match varDecl(hasGlobalStorage(), unless(isConstexpr()), hasType(isConstQualified()), "
    "isDefinition(), unless(isExpansionInSystemHeader()), hasType(hasUnqualifiedDesugaredType(recordType("
    "hasDeclaration(cxxRecordDecl(eachOf(forEachDescendant(fieldDecl().bind(\"field\")), "
    "forEach(fieldDecl(optionally(hasType(hasUnqualifiedDesugaredType(recordType(hasDeclaration(cxxRecordDecl("
    "unless(isExpansionInSystemHeader()), forEach(fieldDecl().bind(\"inner\"))))))))).bind(\"member\")))))))))'"
    // A const variable holding a lambda that keeps state (`mutable`): a std::function calls what it
    // holds as it is, so its state changes though the variable is const.
    " -c 'match varDecl(hasGlobalStorage(), unless(isConstexpr()), hasType(isConstQualified()), "
    "isDefinition(), unless(isExpansionInSystemHeader()), hasInitializer(hasDescendant(cxxMethodDecl("
    "hasName(\"operator()\"), unless(isConst())))))'"
    // A variable with static storage given such a lambda later (a slot filled with a counting lambda):
    // the lambda's state outlives a new game, which puts nothing of it back.
    " -c 'match cxxOperatorCallExpr(hasOverloadedOperatorName(\"=\"), unless(isExpansionInSystemHeader()), "
    "hasArgument(0, ignoringImplicit(declRefExpr(to(varDecl(hasGlobalStorage()))))), "
    "hasArgument(1, hasDescendant(cxxMethodDecl(hasName(\"operator()\"), unless(isConst())))))'"
    // A variable that is not const and holds a function to call, its type read through any alias: a
    // function pointer, a std::function, or a container of them.
    " -c 'match varDecl(hasGlobalStorage(), isDefinition(), unless(isConstexpr()), "
    "unless(hasType(isConstQualified())), unless(isExpansionInSystemHeader()), hasType("
    "hasUnqualifiedDesugaredType(anyOf(pointerType(pointee(hasUnqualifiedDesugaredType(functionType()))), "
    "arrayType(hasElementType(hasUnqualifiedDesugaredType(pointerType(pointee(hasUnqualifiedDesugaredType(functionType())))))), "
    "recordType(hasDeclaration(classTemplateSpecializationDecl(anyOf(hasName(\"::std::function\"), "
    "hasAnyTemplateArgument(refersToType(hasUnqualifiedDesugaredType(anyOf(pointerType(pointee(hasUnqualifiedDesugaredType(functionType()))), recordType(hasDeclaration(classTemplateSpecializationDecl(hasName(\"::std::function\"))))))))))))))))'"
    // A variable that is not const whose class of the game's has a member holding a function to call
    // (a std::function, a slot, a function pointer, a container of them): each such member is how a
    // lower floor runs a higher one's code as much as a holder of its own would be.
    " -c 'match varDecl(hasGlobalStorage(), isDefinition(), unless(isConstexpr()), "
    "unless(hasType(isConstQualified())), unless(isExpansionInSystemHeader()), hasType(hasUnqualifiedDesugaredType("
    "recordType(hasDeclaration(cxxRecordDecl(unless(isExpansionInSystemHeader()), forEach(fieldDecl(hasType("
    "hasUnqualifiedDesugaredType(anyOf(pointerType(pointee(hasUnqualifiedDesugaredType(functionType()))), "
    "recordType(hasDeclaration(namedDecl(anyOf(cxxRecordDecl(hasName(\"::std::function\")), "
    "cxxRecordDecl(isDerivedFrom(\"::std::function\")), classTemplateSpecializationDecl(hasAnyTemplateArgument("
    "refersToType(hasUnqualifiedDesugaredType(recordType(hasDeclaration(classTemplateSpecializationDecl(hasName("
    "\"::std::function\")))))))))))))))).bind(\"slot_member\"))))))))'";
// How many queries kMatchers asks: clang answers each with its count of matches.
constexpr int kQueries = 7;

// A type as clang's dump gives it: 'as written' or 'as written':'canonical'; the canonical one.
std::string canonical(const std::string& written, const std::string& canonical_type) {
    return canonical_type.empty() ? written : canonical_type;
}

// A const variable's type that still lets its holder change what it holds: a unique_ptr or
// shared_ptr to what is not const, or a const pointer to what is not const.
bool holds_mutable_data(const std::string& type);

// A type that owns, anywhere among its template arguments, a smart pointer or a pointer to what is
// not const: a container of them, a pair, an optional (a function's pointer is no data).
bool owns_pointers_to_mutable_data(std::string type) {
    // A function's parameters are no data it holds: `std::function<void (Foo *)>` points at nothing.
    static const std::regex parameters(R"(\([^()]*\))");
    for (std::string before; before != type;) before = type, type = std::regex_replace(type, parameters, "()");
    static const std::regex smart(R"((unique_ptr|shared_ptr|weak_ptr)<(?!const ))");
    static const std::regex element(R"([<,]\s*(?!const\b)[A-Za-z_][\w:]*(<[^<>]*>)?\s*\*)");
    return std::regex_search(type, smart) || std::regex_search(type, element);
}

bool holds_mutable_data(const std::string& type) {
    static const std::regex pointer(R"(^(?!const )[^']*\*\s*const$)");
    return owns_pointers_to_mutable_data(type) || std::regex_search(type, pointer);
}

// A field through which a const object's holder changes data: a pointer or a reference to what is
// not const (a function's pointer is no data), or a smart pointer or a container of pointers that
// owns such data.
bool points_at_mutable_data(const std::string& type) {
    static const std::regex pointer(R"(^(?!const )[^()]*[*&]( const)?$)");
    return std::regex_search(type, pointer) || owns_pointers_to_mutable_data(type);
}

// A variable's type that holds a function to call, read through any alias: a std::function, a
// function pointer or reference, or a container of them. Such a holder that is not const is how a
// lower floor is made to run a higher one's code, and so a hook slot, or a miss.
bool holds_callable(const std::string& type) {
    static const std::regex callable(R"(std::function<|\(\s*[*&]\s*(const\s*)?(\[[0-9]*\])?\)\s*\()");
    return std::regex_search(type, callable);
}

// The name the pass gives a lambda keeping state that fills a variable of static storage.
const std::string kKeepingLambda = "(a lambda keeping state, given to a variable of static storage)";

// The definitions clang's answer to kMatchers names, from `root` down, leaving out what lies
// outside it or in the build folder `binary`.
std::vector<Definition> parse_definitions(const std::string& output, const std::string& root,
                                          const std::string& binary, std::vector<std::string>* unread = nullptr) {
    // "VarDecl 0x.. [parent 0x..] [prev 0x..] <file:line:col[, end]> name-place (the end may be a
    // macro's "<scratch space>:N:M") [used|referenced|invalid
    // ]name 'type'[:'canonical type'] ..." The name's place is "col:N" on the line last given, or "line:N:M";
    // the debug line is the name's.
    static const std::regex decl(
        R"(^VarDecl 0x[0-9a-f]+ (?:(?:parent|prev) 0x[0-9a-f]+ )*<([^:,>]+):([0-9]+):[0-9]+(?:, ((?:<[^>]*>|[^<>])*))?> (\S+) (?:(?:used|referenced|invalid) )*([A-Za-z_][A-Za-z_0-9]*) '([^']*)'(?::'([^']*)')?)");
    // "FieldDecl 0x.. <file:line:col, ...> col:N [referenced ]name 'type'[:'canonical type'][ mutable]"
    static const std::regex field(
        R"(^FieldDecl 0x[0-9a-f]+ <([^:,>]+):.* '([^']*)'(?::'([^']*)')?( mutable)?$)");
    static const std::regex line_given(R"((?:^|:)([0-9]+):[0-9]+$)");
    static const std::regex matches_told(R"(^[0-9]+ match(es)?\.$)");
    // "FieldDecl 0x.. <file:line:col, col:N> col:N name 'type'": a member's name.
    static const std::regex member_name(R"(^FieldDecl 0x[0-9a-f]+ <(?:<[^>]*>|[^<>])*> \S+ (?:(?:referenced|implicit) )*([A-Za-z_]\w*) ')");
    const std::string root_dir = std::filesystem::path(root).lexically_normal().generic_string() + "/";
    std::vector<Definition> out;
    int query = 0;               // which of the matchers the lines answer
    bool block_mutable = false;  // a field of the match is mutable, or points at mutable data
    std::string binding;         // whose dump the lines are
    // What clang answered that the reading must understand: a match whose dump gives no declaration
    // read, or a declaration's line the patterns do not read, is a change of clang's wording that
    // would let the pass find nothing and pass; it is told instead.
    bool in_match = false, read_in_match = false;
    int matches = 0;
    std::pair<std::string, int> holder;  // query 6: the variable whose member the match names
    std::string holder_name;
    const auto misread = [&](const std::string& what) {
        if (unread) unread->push_back(what);
    };
    const auto end_match = [&] {
        if (in_match && !read_in_match) misread("a match of query " + std::to_string(query) + " whose dump gave nothing read");
        in_match = read_in_match = false;
    };
    auto ours = [&](const std::string& file) {
        return file.starts_with(root_dir) && !file.starts_with(binary + "/");
    };
    auto take = [&](const std::smatch& m) {
        const std::string file = m[1];
        int at = std::stoi(m[2]);
        for (const std::string& place : {m[3].str(), m[4].str()}) {
            std::smatch l;
            if (!place.starts_with("col:") && std::regex_search(place, l, line_given)) at = std::stoi(l[1]);
        }
        const std::string rel = from_root(file, root);
        if (rel.starts_with("/") || rel.starts_with("..") || (root + "/" + rel).starts_with(binary + "/")) return;
        // The holders of functions the last query names are those the first named, now known to hold one.
        if (query == 5) {
            for (Definition& d : out)
                if (d.file == rel && d.line == at && d.name == m[5].str()) d.callable = true;
            return;
        }
        if (query == 6) {
            holder = {rel, at};
            holder_name = m[5];
            return;
        }
        out.push_back({rel, at, m[5], "", query == 0 && holds_callable(canonical(m[6], m[7]))});
    };
    for (const std::string& line : lines_of(output)) {
        if (std::regex_match(line, matches_told)) {
            end_match();
            ++query;
            continue;
        }
        if (line.starts_with("Match #")) {
            end_match();
            in_match = true;
            ++matches;
            block_mutable = false;
            holder_name.clear();
        }
        // "field": any field of the class, nested ones and a lambda's captures too, told by being
        // mutable; "member" and "inner": the class's own fields and its members' classes' own, told
        // also by pointing at mutable data.
        if (line.starts_with("Binding for \"")) binding = line.substr(13, line.find('"', 13) - 13);
        std::smatch m;
        if (line.starts_with("FieldDecl ") && std::regex_search(line, m, field)) {
            // A library's own fields (a string's buffer, a JSON value's) are its to keep const.
            if (m[4].matched ||
                (binding != "field" && ours(std::filesystem::path(m[1].str()).lexically_normal().generic_string()) &&
                 points_at_mutable_data(canonical(m[2], m[3]))))
                block_mutable = true;
        }
        if (query == 6 && binding == "slot_member" && line.starts_with("FieldDecl ")) {
            if (!std::regex_search(line, m, member_name)) {
                misread("a member's line not read: " + line);
                continue;
            }
            read_in_match = true;
            for (Definition& d : out)
                if (!holder_name.empty() && d.file == holder.first && d.line == holder.second && d.name == holder_name &&
                    std::find(d.callable_members.begin(), d.callable_members.end(), m[1].str()) == d.callable_members.end())
                    d.callable_members.push_back(m[1]);
            continue;
        }
        if (query == 4 && line.starts_with("CXXOperatorCallExpr ")) {
            static const std::regex assignment(R"(^CXXOperatorCallExpr 0x[0-9a-f]+ <([^:,>]+):([0-9]+):)");
            if (std::regex_search(line, m, assignment)) {
                read_in_match = true;
                const std::string rel = from_root(m[1], root);
                if (!rel.starts_with("/") && !rel.starts_with("..") && !(root + "/" + rel).starts_with(binary + "/"))
                    out.push_back({rel, std::stoi(m[2]), kKeepingLambda, ""});
            }
            continue;
        }
        if (!line.starts_with("VarDecl")) continue;
        if (!std::regex_search(line, m, decl)) {
            misread("a declaration's line not read: " + line);
            continue;
        }
        // A match of the members' query is read by its member's line.
        if (query != 6) read_in_match = true;
        if (query == 0 || (query == 1 && holds_mutable_data(canonical(m[6], m[7]))) ||
            (query == 2 && block_mutable) || query == 3 || query == 5 || query == 6)
            take(m);
    }
    end_match();
    if (query != kQueries)
        misread("clang answered " + std::to_string(query) + " of the " + std::to_string(kQueries) +
                " queries with a count of matches");
    (void)matches;
    return out;
}

// The definitions of mutable variables with static storage in one unit (a function's statics too),
// outside the system's headers and the build's own generated files, each joined to the unit's
// symbol of it: by the place its debug line gives, or, where the build keeps no line for it, by its
// bare name when one symbol has it. The errors clang gives on the unit go to `errors`.
std::vector<Definition> definitions_of(const Unit& unit, std::vector<std::string>& errors,
                                       const std::string& root = GRAVINDOR_SOURCE_DIR) {
    const std::string command = "clang-query -p '" + test_support::binary_dir() + "' '" + unit.source +
                                "' --extra-arg=-include" + clang_pass::source_location_shim() +
                                " --extra-arg=-ferror-limit=0" + unit.extra + kMatchers +
                                (unit.flags.empty() ? "" : " -- " + unit.flags) + " 2>&1";
    const std::string output = run(command);
    for (const std::string& e : clang_pass::errors_of(output)) errors.push_back(unit.source + ": " + e);
    std::vector<std::string> unread;
    std::vector<Definition> out = parse_definitions(output, root, test_support::binary_dir(), &unread);
    for (const std::string& u : unread) errors.push_back(unit.source + ": clang's answer read nothing: " + u);

    // "0000000000000040 b gravindor::(anonymous namespace)::kLatencies\t/src/options/menus.cpp:30"
    static const std::regex symbol(R"(^[0-9a-f]+ [bBdDuVvsSgG] ([^\t]+)(?:\t(.+):([0-9]+))?$)");
    std::map<std::pair<std::string, int>, std::vector<std::string>> at_place;  // (file, line): names
    std::map<std::string, std::vector<std::string>> without_place;             // bare name: names
    for (const std::string& line :
         lines_of(run("nm -l -C --defined-only '" + unit.object + "' 2>/dev/null"))) {
        std::smatch m;
        if (!std::regex_match(line, m, symbol)) continue;
        const std::string name = without_abi_tags(m[1]);
        if (name.starts_with("guard variable for ")) continue;
        if (m[2].matched) {
            std::string file = m[2];
            file = from_root(file);
            at_place[{file, std::stoi(m[3])}].push_back(name);
        } else {
            without_place[last_part(name)].push_back(name);
        }
    }
    for (Definition& d : out) {
        std::vector<std::string> named;
        for (const std::string& n : at_place[{d.file, d.line}])
            if (last_part(n) == d.name) named.push_back(n);
        if (named.empty()) named = without_place[d.name];
        std::sort(named.begin(), named.end());
        named.erase(std::unique(named.begin(), named.end()), named.end());
        if (named.size() == 1) d.qualified = named.front();
    }
    return out;
}

// Whether a file's text registers a variable by name: a GRAVINDOR_STATE, GRAVINDOR_STATE_KEPT or
// GRAVINDOR_HOOK_SLOTS whose arguments name it.
bool registered_in_text(const std::string& text, const std::string& name) {
    static const std::regex call(R"(GRAVINDOR_(STATE|STATE_KEPT|HOOK_SLOTS)\s*\(([^;]*)\))");
    const std::regex word("\\b" + name + "\\b");
    for (std::sregex_iterator it(text.begin(), text.end(), call), end; it != end; ++it)
        if (std::regex_search((*it)[2].str(), word)) return true;
    return false;
}

// The definitions another configuration makes that this one does not (`found`), whose own file
// (under `root`) registers them nowhere: no symbol of this build names them.
std::vector<std::string> unregistered_elsewhere(const std::set<Definition>& found, const std::set<Definition>& other,
                                                const std::string& root) {
    std::vector<std::string> out;
    for (const Definition& d : other) {
        if (found.contains(d)) continue;
        if (d.name == kKeepingLambda || !registered_in_text(text_of(root + "/" + d.file), d.name))
            out.push_back(d.file + ":" + std::to_string(d.line) + ": " + d.name +
                          " (defined only in another configuration, and its file registers it nowhere)");
    }
    return out;
}

// A compile command's flags but its compiler, its output and its -c.
std::string flags_of(const std::string& source) {
    std::ifstream in(test_support::binary_dir() + "/compile_commands.json");
    if (!in) return "";
    static const std::regex output(R"((^|\s)-o\s+\S+)"), compile(R"((^|\s)-c\s+\S+)"), compiler(R"(^\S+(\s+/\S*c\+\+)?)");
    for (const nlohmann::json& c : nlohmann::json::parse(in)) {
        if (c.at("file").get<std::string>() != source) continue;
        std::string flags = c.at("command").get<std::string>();
        flags = std::regex_replace(flags, output, " ");
        flags = std::regex_replace(flags, compile, " ");
        return std::regex_replace(flags, compiler, "");
    }
    return "";
}

// Whether the build's debug information gives most variables their lines, as far as the first units'
// objects tell.
bool places_variables(const std::vector<Unit>& units) {
    static const std::regex data(R"(^[0-9a-f]+ [bBdD] ([^\t]+)(\t.+:[0-9]+)?$)");
    std::size_t all = 0, placed = 0;
    for (std::size_t i = 0; i < units.size() && all < 100; ++i)
        for (const std::string& line :
             lines_of(run("nm -l --defined-only '" + units[i].object + "' 2>/dev/null"))) {
            std::smatch m;
            if (!std::regex_match(line, m, data) || m[1].str().starts_with("_ZGV")) continue;
            ++all;
            placed += m[2].matched;
        }
    return placed * 2 > all;
}

// Every unit at once, a few at a time: the pass is the test's whole cost.
std::set<Definition> game_definitions(const std::vector<Unit>& units, std::vector<std::string>& errors) {
    std::set<Definition> all;
    std::mutex guard;
    std::atomic<std::size_t> next{0};
    const unsigned jobs = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> pool;
    for (unsigned j = 0; j < jobs; ++j)
        pool.emplace_back([&] {
            for (std::size_t i = next++; i < units.size(); i = next++) {
                std::vector<std::string> unit_errors;
                std::vector<Definition> found = definitions_of(units[i], unit_errors);
                std::lock_guard<std::mutex> lock(guard);
                errors.insert(errors.end(), unit_errors.begin(), unit_errors.end());
                for (Definition& d : found) {
                    // A header's variable is met in every unit that reads the header; one symbol names it.
                    auto [at, added] = all.insert(d);
                    if (!added && at->qualified.empty() && !d.qualified.empty()) {
                        all.erase(at);
                        all.insert(d);
                    }
                }
            }
        });
    for (std::thread& t : pool) t.join();
    return all;
}

// A loaded object (the game's library, or this program, which holds its own copy of a variable it
// reads directly), where this program loaded it, and its data symbols.
struct Module {
    std::string path;
    std::uintptr_t base = 0;
    std::uintptr_t thread_block = 0;  // this thread's block of the module's thread-local variables
    std::vector<Symbol> symbols;

    std::optional<Symbol> holding(std::uintptr_t at, bool thread_local_) const {
        for (const Symbol& s : symbols) {
            if (s.thread_local_ != thread_local_) continue;
            const std::uintptr_t start = (thread_local_ ? thread_block : base) + s.address;
            if (at >= start && at < start + std::max<std::uint64_t>(s.size, 1)) return s;
        }
        return std::nullopt;
    }
};

Module module_at(const std::string& path, std::uintptr_t base) {
    Module m{path, base, 0, {}};
    dl_iterate_phdr(
        [](dl_phdr_info* phdr, std::size_t, void* data) {
            auto* mod = static_cast<Module*>(data);
            if (phdr->dlpi_addr == mod->base && phdr->dlpi_tls_data)
                mod->thread_block = reinterpret_cast<std::uintptr_t>(phdr->dlpi_tls_data);
            return 0;
        },
        &m);
    // "0000000000946ab0 l     O .bss\t0000000000000018              mixer::detail::(anonymous
    // namespace)::log_entries"
    static const std::regex symbol(R"(^([0-9a-f]+) .{7} (\.t?bss|\.t?data)\t([0-9a-f]+)\s+(.+)$)");
    for (const std::string& line : lines_of(run("objdump -t -C '" + path + "' 2>/dev/null"))) {
        std::smatch sm;
        if (!std::regex_match(line, sm, symbol)) continue;
        const std::string name = sm[4];
        if (name.starts_with("guard variable for ")) continue;
        m.symbols.push_back({std::stoull(sm[1], nullptr, 16), std::stoull(sm[3], nullptr, 16),
                             sm[2].str().starts_with(".t"), without_abi_tags(name)});
    }
    return m;
}

// Names the variable at an address the records hold by the symbol that holds it (the main thread's
// copy, for a thread-local one: the records were made on it).
class Symbols {
  public:
    Symbols() {
        Dl_info info{};
        // The record itself is the game library's.
        if (dladdr(&state_record::entries(), &info) && info.dli_fname)
            game_ = &load(info.dli_fname, reinterpret_cast<std::uintptr_t>(info.dli_fbase));
    }
    const Module* game() const { return game_; }
    std::optional<Symbol> holding(const void* variable) {
        const auto at = reinterpret_cast<std::uintptr_t>(variable);
        Dl_info info{};
        if (dladdr(variable, &info) && info.dli_fname) {
            const Module& m = load(info.dli_fname, reinterpret_cast<std::uintptr_t>(info.dli_fbase));
            if (std::optional<Symbol> s = m.holding(at, false)) return s;
        }
        for (const auto& [path, m] : modules_)
            if (m.thread_block)
                if (std::optional<Symbol> s = m.holding(at, true)) return s;
        return std::nullopt;
    }

  private:
    const Module& load(const std::string& path, std::uintptr_t base) {
        auto at = modules_.find(path);
        if (at == modules_.end()) at = modules_.emplace(path, module_at(path, base)).first;
        return at->second;
    }
    std::map<std::string, Module> modules_;
    const Module* game_ = nullptr;
};

// Holders of functions to call that are no hook slot, each with why: each is filled on its own floor
// (or only by the tests), so no lower floor runs a higher one's code through it.
struct KeptCallable {
    const char* name;
    const char* why;
};
const std::vector<KeptCallable> kKeptCallables = {
    {"gravindor::(anonymous namespace)::greet_voices", "the greetings playing, which the greetings add and end"},
    {"events::(anonymous namespace)::wrappers", "the event reads' chain, which the speech and the 3D view add to and take off"},
    {"screen::(anonymous namespace)::present_slot", "the screen's present, a device the 3D view swaps (replace_present)"},
    {"view3d::(anonymous namespace)::previous_pump", "the event source's pump the view wrapped, to put back"},
    {"view3d::(anonymous namespace)::previous_wait", "the event source's wait the view wrapped, to put back"},
    {"view3d::(anonymous namespace)::previous_key_state", "the key state the view wrapped, to put back"},
    {"view3d::(anonymous namespace)::previous_mods", "the modifiers the view wrapped, to put back"},
    {"view3d::(anonymous namespace)::previous_drop", "the dropping of events the view wrapped, to put back"},
    {"view3d::(anonymous namespace)::previous_present", "the screen's present the view wrapped, to put back"},
    {"view3d::overlay_listener", "the view's own overlay, which the view's start-up sets"},
    {"view3d::give_up", "the view's way back to the flat window, which the view's start-up sets"},
    {"audio3d::view_link::settings", "the 3D view's settings, filled by the view on the same floor"},
    {"audio3d::view_link::attach", "the 3D view's listener, filled by the view on the same floor"},
    {"audio3d::open_device", "the positional audio's device, which the tests replace"},
    {"concert::renderer_link", "the 3D view's lights, filled by the view on the same floor"},
    {"builder::EDITORS", "the builder's editors, its own table, which the tests replace"},
    {"builder::export_seam", "a test's seam, empty in play"},
    {"builder::question_asked", "a test's seam, empty in play"},
    {"builder::dialog_step", "a test's seam, empty in play"},
    {"triggers::SCRIPTS()::scripts", "the story's scripts, which the story's files add as they start"},
    {"builder::(anonymous namespace)::bound",
     "the kit the world hands the builder as it runs it (hooks::run_builder): the rules' own functions, "
     "which the builder above them calls"},
    {"props::(anonymous namespace)::g_tables",
     "the makers' tables, which the props and the seasons beside them on the 3D side register into"},
};

// The holders of functions to call (`callable`) that are no slot of the hook record and not kept
// with why, and the members of a variable's class that hold one (`hooks.open`) that are no slot
// (`slot_members`: "holder.member" of each slot lying in a variable) and not kept, the member or
// its whole variable; and the kept names that hold none any longer. A holder a higher floor could
// fill unseen, whatever fills it (a unit that fills no slot, the tests, a kept entry of the state
// record), is named until it is a slot, where the hook record's check reads who fills it.
std::vector<std::string> callables_off_the_record(const std::set<Definition>& found, const std::set<std::string>& slots,
                                                  const std::vector<KeptCallable>& kept,
                                                  const std::set<std::string>& slot_members = {}) {
    std::vector<std::string> out;
    std::set<std::string> holding;
    const auto is_kept = [&](const std::string& name) {
        return std::any_of(kept.begin(), kept.end(), [&](const KeptCallable& k) { return name == k.name; });
    };
    for (const Definition& d : found) {
        const std::string name = d.qualified.empty() ? d.name : d.qualified;
        for (const std::string& m : d.callable_members) {
            const std::string member = name + "." + m;
            holding.insert(name);
            holding.insert(member);
            if (slot_members.contains(member) || is_kept(member) || is_kept(name)) continue;
            out.push_back(d.file + ":" + std::to_string(d.line) + ": " + member +
                          " holds a function to call but is no hook slot: make it a hook_slots::Hook registered "
                          "with GRAVINDOR_HOOK_SLOTS");
        }
        if (!d.callable) continue;
        holding.insert(name);
        if (slots.contains(name)) continue;
        if (is_kept(name)) continue;
        out.push_back(d.file + ":" + std::to_string(d.line) + ": " + name +
                      " holds a function to call but is no hook slot: make it a hook_slots::Hook or HookList "
                      "registered with GRAVINDOR_HOOK_SLOTS");
    }
    for (const KeptCallable& k : kept)
        if (!holding.contains(k.name)) out.push_back(std::string(k.name) + " is kept as a holder of a function, but holds none");
    return out;
}

TEST(StateRecord, every_mutable_global_of_the_game_is_on_a_record_by_itself_and_under_its_own_name) {
    if (std::system("command -v clang-query >/dev/null 2>&1 && command -v nm >/dev/null 2>&1 && "
                    "command -v objdump >/dev/null 2>&1") != 0) {
        const char* ci = std::getenv("CI");
        const char* ours = std::getenv("GRAVINDOR_CI");
        if ((ci && std::string(ci) == "true") || (ours && std::string(ours) == "1"))
            FAIL() << "clang-query, nm or objdump is not installed, and CI runs the state record's pass";
        GTEST_SKIP() << "clang-query, nm or objdump is not installed";
    }
    const std::vector<Unit> units = game_units();
    ASSERT_FALSE(units.empty()) << "no compile_commands.json in " << test_support::binary_dir();
    // The sanitized build (-g1) keeps no line of a variable, and a bare name alone does not always tell
    // one symbol: this check of the sources is the plain build's.
    if (!places_variables(units))
        GTEST_SKIP() << "this build's debug information gives no variable its line (-g1); the plain build "
                        "runs this pass";
    const auto began = std::chrono::steady_clock::now();
    Symbols symbols;
    ASSERT_TRUE(symbols.game() && !symbols.game()->symbols.empty())
        << "no data symbols in the library the records are in";
    std::vector<std::string> errors;
    const std::set<Definition> found = game_definitions(units, errors);
    std::string errors_text;
    for (std::size_t i = 0; i < errors.size() && i < 40; ++i) errors_text += "  " + errors[i] + "\n";
    EXPECT_TRUE(errors.empty()) << errors.size()
                                << " errors where clang read the units, so the pass may miss "
                                   "what they define:\n"
                                << errors_text;
    // What another configuration defines that this one does not: no symbol of this build names it,
    // so its own file must register it in its text.
    const std::vector<Unit> others = units_of_other_configurations(units);
    std::vector<std::string> unrecorded =
        unregistered_elsewhere(found, game_definitions(others, errors), GRAVINDOR_SOURCE_DIR);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    ASSERT_GT(found.size(), 100u) << "the pass found almost nothing: did clang-query read the units?";

    // (qualified name, defining file) of every definition, and where each qualified name is defined.
    std::set<std::pair<std::string, std::string>> covered;
    std::map<std::string, std::vector<std::string>> defined_in;
    for (const Definition& d : found)
        if (!d.qualified.empty()) defined_in[d.qualified].push_back(d.file);

    std::vector<std::string> wrong;
    for (state_record::Entry e : state_record::entries()) {
        // A header's entry names the header as the unit that made it spelled it: from the source
        // folder down, or from the build folder ("../audio/sounds.h").
        if (e.file.starts_with("/") || e.file.starts_with("..")) e.file = from_root(e.file);
        if (e.names.empty()) wrong.push_back(e.file + ": an entry that names nothing");
        for (std::size_t i = 0; i < e.names.size() && i < e.variables.size(); ++i) {
            const std::optional<Symbol> s = symbols.holding(e.variables[i]);
            if (!s) {
                wrong.push_back(e.file + ": " + e.names[i] + " is no variable of the game's library");
                continue;
            }
            if (s->name != e.names[i])
                wrong.push_back(e.file + ": " + e.names[i] +
                                " is registered under another name than its own, " + s->name);
            const auto def = defined_in.find(s->name);
            if (def == defined_in.end())
                wrong.push_back(e.file + ": " + s->name + " is no mutable variable the sources define");
            else if (std::find(def->second.begin(), def->second.end(), e.file) == def->second.end())
                wrong.push_back(e.file + ": " + s->name + " is registered here but defined in " +
                                def->second.front());
            else
                covered.insert({s->name, e.file});
        }
    }
    // A slot covers the variable it is (a member of a table of slots, the table); slots keep no file.
    std::set<std::string> slot_variables, slot_members;
    for (const gravindor::hook_slots::Slot& slot : gravindor::hook_slots::slots()) {
        const std::optional<Symbol> s = symbols.holding(slot.variable);
        // "window::speech_hooks.startup": a member of the variable the slot lies in.
        const std::size_t dot = slot.name.rfind('.');
        if (s && dot != std::string::npos && dot > slot.name.rfind("::"))
            slot_members.insert(s->name + slot.name.substr(dot));
        if (s)
            slot_variables.insert(s->name);
        else
            wrong.push_back(slot.name + ": a hook slot that is no variable of the game's library");
    }

    for (const Definition& d : found) {
        if (d.name == kKeepingLambda) {
            unrecorded.push_back(d.file + ":" + std::to_string(d.line) + ": " + d.name +
                                 ", whose state no new game puts back");
            continue;
        }
        if (d.qualified.empty()) {
            // No symbol: the compiler dropped it, as nothing takes its address or reads it.
            unrecorded.push_back(d.file + ":" + std::to_string(d.line) + ": " + d.name +
                                 " (no symbol names it)");
            continue;
        }
        if (!covered.count({d.qualified, d.file}) && !slot_variables.count(d.qualified))
            unrecorded.push_back(d.file + ":" + std::to_string(d.line) + ": " + d.qualified);
    }

    const std::vector<std::string> callables = callables_off_the_record(found, slot_variables, kKeptCallables, slot_members);
    std::string callables_text;
    for (const std::string& c : callables) callables_text += "  " + c + "\n";
    // What the members' reading must find: every slot the record holds in a member of a variable.
    std::set<std::string> members_read;
    for (const Definition& d : found)
        for (const std::string& m : d.callable_members) members_read.insert(d.qualified + "." + m);
    std::string unseen;
    for (const std::string& m : slot_members)
        if (!members_read.contains(m)) unseen += "  " + m + "\n";
    EXPECT_FALSE(slot_members.empty()) << "the record holds no slot in a member of a variable";
    EXPECT_EQ(unseen, "") << "slots of the record in a variable's member that the pass's reading of members missed";
    EXPECT_TRUE(callables.empty()) << "holders of a function to call off the hook record:\n" << callables_text;

    std::string unrecorded_text, wrong_text;
    for (const std::string& u : unrecorded) unrecorded_text += "  " + u + "\n";
    for (const std::string& w : wrong) wrong_text += "  " + w + "\n";
    EXPECT_TRUE(unrecorded.empty()) << unrecorded.size() << " of " << found.size()
                                    << " mutable variables are on no record (register each in its own file, "
                                       "with its clear or as kept with why):\n"
                                    << unrecorded_text;
    EXPECT_TRUE(wrong.empty()) << "entries that do not name their own variable where it is defined:\n"
                               << wrong_text;
    std::printf("[state record] %zu variables over %zu units (%zu read again in another configuration) in %.1f s\n",
                found.size(), units.size(), others.size(), seconds);
}

// A source with one planted miss of each kind the pass must find (a reference held for the process,
// const holders of mutable data, one spelled through an alias, a const object with a mutable member,
// with a member that points at mutable data and with a member whose class has a mutable field, a
// static member defined outside its class, a plain variable and a function's static, a const
// container of shared pointers, a const object owning a unique_ptr or a vector of them, a const
// std::function holding a counting lambda, a slot given one later) and the
// const-all-the-way-down variables it must leave alone, read by the same matchers and the same reading of
// clang's answer as the game's units.
TEST(StateRecord, the_pass_finds_references_and_const_holders_of_mutable_data_and_leaves_const_data_alone) {
    if (std::system("command -v clang-query >/dev/null 2>&1") != 0) {
        const char* ci = std::getenv("CI");
        const char* ours = std::getenv("GRAVINDOR_CI");
        if ((ci && std::string(ci) == "true") || (ours && std::string(ours) == "1"))
            FAIL() << "clang-query is not installed, and CI runs the state record's pass";
        GTEST_SKIP() << "clang-query is not installed";
    }
    const std::string tree = std::string(GRAVINDOR_SOURCE_DIR) + "/tests/floors/fixtures/state";
    const std::string output = run("clang-query '" + tree + "/holders.cpp' --extra-arg=-ferror-limit=0" +
                                   kMatchers + " -- -std=c++20 2>&1");
    EXPECT_EQ(clang_pass::errors_of(output), std::vector<std::string>{});
    std::set<std::string> found;
    for (const Definition& d : parse_definitions(output, tree, test_support::binary_dir())) {
        EXPECT_EQ(d.file, "holders.cpp") << d.name;
        found.insert(d.name);
    }
    EXPECT_EQ(found, (std::set<std::string>{"programs", "held", "shared", "through", "counted", "count",
                                            "pointing", "aliased", "holding", "turns", "last", "pointers",
                                            "owner", "boxes", "counter", "slot", kKeepingLambda}));
}


// A source planting holders of functions to call: a list of callbacks, function pointers (one
// through an alias, a table of them), a std::function, a map of them, a function's static, and a
// global whose class holds a std::function and a function pointer beside data, each named as off
// the hook record; beside them data and a function held const, and a global whose member is a
// slot, left alone; and a kept name that holds none.
TEST(StateRecord, every_holder_of_a_function_to_call_off_the_hook_record_is_named) {
    if (std::system("command -v clang-query >/dev/null 2>&1") != 0) {
        if (clang_pass::in_ci()) FAIL() << "clang-query is not installed, and CI runs the state record's pass";
        GTEST_SKIP() << "clang-query is not installed";
    }
    const std::string tree = std::string(GRAVINDOR_SOURCE_DIR) + "/tests/floors/fixtures/state";
    const std::string output = run("clang-query '" + tree + "/callables.cpp' --extra-arg=-ferror-limit=0" +
                                   kMatchers + " -- -std=c++20 2>&1");
    EXPECT_EQ(clang_pass::errors_of(output), std::vector<std::string>{});
    std::vector<std::string> unread;
    const std::vector<Definition> defs = parse_definitions(output, tree, test_support::binary_dir(), &unread);
    EXPECT_EQ(unread, std::vector<std::string>{});
    const std::vector<std::string> named =
        callables_off_the_record(std::set<Definition>(defs.begin(), defs.end()), {"picker"},
                                 {{"by_name", "kept"}, {"count", "holds no function"}}, {"window.present"});
    std::set<std::string> off;
    for (const std::string& n : named) {
        const std::size_t at = n.find(": ");
        off.insert(at == std::string::npos ? n : n.substr(at + 2, n.find(' ', at + 2) - at - 2));
    }
    EXPECT_EQ(off, (std::set<std::string>{"stop_hooks", "quick_voice", "beep", "table", "kept", "browser.open",
                                          "browser.close", "window.resize",
                                          "count is kept as a holder of a function, but holds none"}))
        << testing::PrintToString(named);

    // The ground's browser of the hooks' tree, kept on the state record and filled by the root: its
    // member is named though the state record keeps the global.
    const std::string hooks = std::string(GRAVINDOR_SOURCE_DIR) + "/tests/floors/fixtures/hooks";
    const std::string browser = run("clang-query '" + hooks + "/base/browser.cpp' --extra-arg=-ferror-limit=0" +
                                    kMatchers + " -- -std=c++20 -I'" + hooks + "' -I'" + GRAVINDOR_SOURCE_DIR +
                                    "' 2>&1");
    EXPECT_EQ(clang_pass::errors_of(browser), std::vector<std::string>{});
    unread.clear();
    const std::vector<Definition> ground = parse_definitions(browser, hooks, test_support::binary_dir(), &unread);
    EXPECT_EQ(unread, std::vector<std::string>{});
    std::vector<std::string> browser_named =
        callables_off_the_record(std::set<Definition>(ground.begin(), ground.end()), {}, {});
    ASSERT_EQ(browser_named.size(), 1u) << testing::PrintToString(browser_named);
    EXPECT_TRUE(browser_named[0].starts_with("base/browser.cpp:")) << browser_named[0];
    EXPECT_NE(browser_named[0].find(": hooks.open holds a function to call but is no hook slot"), std::string::npos)
        << browser_named[0];
}

// The pass reads clang's answer with patterns over its text. Where clang's wording changes, so that
// the patterns would read nothing and the pass find nothing to fail on, the reading says so instead:
// the answer of the planted holders, each time with one of its forms worded otherwise.
TEST(StateRecord, an_answer_of_clang_worded_otherwise_is_told_rather_than_read_as_nothing) {
    if (std::system("command -v clang-query >/dev/null 2>&1") != 0) {
        if (clang_pass::in_ci()) FAIL() << "clang-query is not installed, and CI runs the state record's pass";
        GTEST_SKIP() << "clang-query is not installed";
    }
    const std::string tree = std::string(GRAVINDOR_SOURCE_DIR) + "/tests/floors/fixtures/state";
    const std::string output = run("clang-query '" + tree + "/callables.cpp' --extra-arg=-ferror-limit=0" +
                                   kMatchers + " -- -std=c++20 2>&1");
    std::vector<std::string> unread;
    parse_definitions(output, tree, test_support::binary_dir(), &unread);
    ASSERT_EQ(unread, std::vector<std::string>{}) << "the answer as clang words it is read whole";
    struct Case {
        const char* what;
        std::regex from;
        const char* to;
        const char* told;  // the start of what the reading tells
    };
    const Case cases[] = {
        {"the count of a query's matches", std::regex(R"(^([0-9]+) match(es)?\.$)"), "$1 results.",
         "clang answered 0 of the 7 queries"},
        {"a declaration's line", std::regex("^VarDecl 0x"), "VarDecl @0x",
         "a declaration's line not read"},
        {"a declaration's kind", std::regex("^VarDecl "), "VariableDecl ",
         "a match of query 0 whose dump gave nothing read"},
        {"a member's line", std::regex("^FieldDecl 0x([0-9a-f]+) (<[^>]*>) \\S+"),
         "FieldDecl 0x$1 $2", "a member's line not read"},
        {"a member's kind", std::regex("^FieldDecl "), "MemberDecl ",
         "a match of query 6 whose dump gave nothing read"},
    };
    for (const Case& c : cases) {
        std::string worded;
        bool changed = false;
        for (const std::string& line : lines_of(output)) {
            const std::string reworded = std::regex_replace(line, c.from, c.to);
            changed = changed || reworded != line;
            worded += reworded + "\n";
        }
        ASSERT_TRUE(changed) << c.what << ": the planted answer holds no such form";
        std::vector<std::string> told;
        parse_definitions(worded, tree, test_support::binary_dir(), &told);
        EXPECT_TRUE(std::any_of(told.begin(), told.end(), [&](const std::string& t) { return t.starts_with(c.told); }))
            << c.what << ": " << testing::PrintToString(told);
    }
}

// The units the pass reads are every unit the project builds: the program's own main among them, and
// a unit whose file asks for the developer build read again as that build compiles it. A scratch
// copy of game/main.cpp holding a counter of its own is read with the program's own flags, and a
// global defined only under the developer build's #if is found in that configuration and named as
// registered nowhere (one its file registers is not).
TEST(StateRecord, the_pass_reads_the_programs_main_and_the_developer_build) {
    if (std::system("command -v clang-query >/dev/null 2>&1") != 0) {
        if (clang_pass::in_ci()) FAIL() << "clang-query is not installed, and CI runs the state record's pass";
        GTEST_SKIP() << "clang-query is not installed";
    }
    const std::string main_cpp = std::string(GRAVINDOR_SOURCE_DIR) + "/game/main.cpp";
    const std::vector<Unit> units = game_units();
    ASSERT_TRUE(std::any_of(units.begin(), units.end(), [&](const Unit& u) { return u.source == main_cpp; }))
        << "the program's own main is no unit the pass reads";
    const std::string flags = flags_of(main_cpp);
    ASSERT_FALSE(flags.empty());
    const std::filesystem::path scratch =
        std::filesystem::temp_directory_path() / ("state_main_" + std::to_string(::getpid()));
    std::filesystem::create_directories(scratch / "game");
    std::ofstream(scratch / "game/main.cpp") << text_of(main_cpp) << "\nint launches = 0;\n";
    std::vector<std::string> errors;
    const std::vector<Definition> in_main = definitions_of(
        {(scratch / "game/main.cpp").string(), "/dev/null", "", flags + " -I'" + GRAVINDOR_SOURCE_DIR + "'"}, errors,
        scratch.string());
    EXPECT_EQ(errors, std::vector<std::string>{});
    std::set<std::string> names;
    for (const Definition& d : in_main) names.insert(d.name);
    EXPECT_TRUE(names.contains("launches")) << testing::PrintToString(names);

    const std::string tree = std::string(GRAVINDOR_SOURCE_DIR) + "/tests/floors/fixtures/state";
    EXPECT_TRUE(asks_configuration(text_of(tree + "/developer.cpp")));
    EXPECT_FALSE(asks_configuration(text_of(tree + "/holders.cpp")));
    const auto read = [&](const std::string& mode) {
        const std::string out = run("clang-query '" + tree + "/developer.cpp' --extra-arg=-ferror-limit=0" + kMatchers +
                                    " -- -std=c++20 -DGRAVINDOR_DEVELOPER_MODE=" + mode + " 2>&1");
        EXPECT_EQ(clang_pass::errors_of(out), std::vector<std::string>{});
        const std::vector<Definition> defs = parse_definitions(out, tree, test_support::binary_dir());
        return std::set<Definition>(defs.begin(), defs.end());
    };
    const std::set<Definition> plain = read("0"), developer = read("1");
    const std::vector<std::string> misses = unregistered_elsewhere(plain, developer, tree);
    ASSERT_EQ(misses.size(), 1u) << testing::PrintToString(misses);
    EXPECT_TRUE(misses[0].starts_with("developer.cpp:")) << misses[0];
    EXPECT_NE(misses[0].find(": builder_clicks (defined only in another configuration"), std::string::npos) << misses[0];
    std::filesystem::remove_all(scratch);
}

}  // namespace
