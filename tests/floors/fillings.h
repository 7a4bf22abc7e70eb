// What fills a hook slot, as the compiler reads the source that fills it: for each assignment to a
// slot (`slot = f;`, `slot = [..] { .. };`, `link.set(&x)`, or a call handing a function on with its
// caller's place, as `add_idle_hook(&tick)` adds to a list of slots) in a file, every declaration its right side
// reaches (the functions it names or calls, the methods and constructors it calls, the globals and
// members it reads), each by the file that declares it. A filling that reaches nothing above the
// slot's own floor is a call its floor could make itself; a function the file defines is read through
// to what its body reaches, so a wrapper that only calls the slot's own floor is such a call. The pass is clang-query over the unit the
// build compiles (or a fixture's own source), with the standard library's declarations left out.
#pragma once

#include "tests/floors/clang_pass.h"

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace fillings {

// One assignment in the file the pass was asked about.
struct Filling {
    std::string file;  // absolute, as the compiler names it
    int line = 0;      // where the assignment begins
    int rhs_line = 0;  // where its right side begins
    std::set<std::string> reaches;  // "file:line" of each declaration reached, absolute
};

// An assignment to a function pointer of static storage, or to a function-pointer member of a
// global (`quick_voice = f;`, `audio_table.beep = f;`): a slot, when a higher floor fills it, that
// the hook record does not hold unless the file declaring it registers it there.
struct PointerFill {
    std::string file;      // absolute, where the assignment is
    int line = 0;
    std::string declared;  // absolute: the file declaring the pointer (the member, for a member)
    std::string written;   // the left side as written: "audio_hooks::quick_voice", "audio_table.beep"
    bool by_hand = false;  // declared `extern` in a source (.cpp) of its own, which tells not whose it is
    bool function_object = false;  // a std::function (a global, or a member of a global), not a pointer
};

struct Pass {
    std::vector<Filling> fillings;
    std::vector<PointerFill> pointers;
    std::vector<std::string> errors;  // the compiler's errors in the unit: a pass that misread it
};

// How many queries the pass asks: clang answers each with its count of matches.
inline constexpr int kQueries = 6;

// Clang's answer to the pass's queries for the fillings in the files matching `files` (a regular
// expression over the compiler's paths) of the unit `source`, compiled as `database` says (-p), or with `args` after "--" for a fixture; and the
// assignments to function pointers in the files matching `pointer_files` (empty: `files`).
inline std::string answer_of(const std::string& source, const std::string& files, const std::string& database,
                             const std::string& args = "", const std::string& pointer_files = "") {
    const std::string reach =
        "expr(anyOf("
        "declRefExpr(to(decl(anyOf(functionDecl(), varDecl(hasGlobalStorage())), "
        "unless(isExpansionInSystemHeader())).bind(\"fn\"))), "
        "memberExpr(member(decl(unless(isExpansionInSystemHeader())).bind(\"fn\"))), "
        "cxxConstructExpr(hasDeclaration(cxxConstructorDecl(unless(isExpansionInSystemHeader())).bind(\"fn\")))))";
    const std::string where = "isExpansionInFileMatching(\"" + files + "\")";
    // An assignment to a variable of static storage or to a member of one (`speech_hooks.startup`):
    // a local given a function on the way is no slot.
    const std::string global = "declRefExpr(to(varDecl(hasGlobalStorage())))";
    const std::string assign = "match cxxOperatorCallExpr(hasOverloadedOperatorName(\"=\"), " + where +
                               ", hasArgument(0, ignoringImplicit(anyOf(" + global +
                               ", memberExpr(hasObjectExpression(ignoringImplicit(" + global + ")))))), "
                               "hasArgument(1, expr(forEachDescendant(" + reach +
                               ")).bind(\"rhs\"))).bind(\"fill\")";
    const std::string set = "match cxxMemberCallExpr(callee(cxxMethodDecl(hasName(\"set\"))), " + where +
                            ", hasArgument(0, expr(forEachDescendant(" + reach + ")).bind(\"rhs\"))).bind(\"fill\")";
    // A call handing a function to one that keeps its caller's place (`add_idle_hook(&tick)`,
    // `set_fatal_hook([..] {..})`): a filling of a slot, or an entry of a list of them.
    const std::string record_type = "hasType(hasUnqualifiedDesugaredType(recordType(hasDeclaration(cxxRecordDecl(hasName(";
    const std::string handed = "match callExpr(" + where + ", unless(cxxOperatorCallExpr()), callee(functionDecl("
                               "hasAnyParameter(" + record_type + "\"::std::source_location\"))))))), "
                               "hasAnyParameter(" + record_type + "\"::std::function\"))))))))), "
                               "expr(forEachDescendant(" + reach + ")).bind(\"rhs\")).bind(\"fill\")";
    // Every function the files define, with what its body reaches: a filling naming one of them (a
    // wrapper of the root's that only calls the rules) reaches what its body reaches.
    const std::string defines = "match functionDecl(isDefinition(), " + where + ", forEachDescendant(" + reach +
                            ")).bind(\"def\")";
    // The builtin `=` of a function pointer, whatever alias spells its type; a data pointer (the
    // hero's location, set by the frame loop) is state, no slot.
    const std::string function_pointer =
        "hasType(hasUnqualifiedDesugaredType(pointerType(pointee(hasUnqualifiedDesugaredType(functionType())))))";
    const std::string pointer = "match binaryOperator(hasOperatorName(\"=\"), isExpansionInFileMatching(\"" +
                                (pointer_files.empty() ? files : pointer_files) +
                                "\"), hasLHS(ignoringParenImpCasts(expr(anyOf("
                                "declRefExpr(to(varDecl(hasGlobalStorage(), " + function_pointer +
                                ", unless(isDefinition()), isExpansionInFileMatching(\"[.]cpp$\")).bind(\"byhand\"))), "
                                "declRefExpr(to(varDecl(hasGlobalStorage(), " + function_pointer + ").bind(\"ptr\"))), "
                                "memberExpr(member(fieldDecl(" + function_pointer + ").bind(\"ptr\")), "
                                "hasObjectExpression(ignoringImplicit(" + global + "))))).bind(\"lhs\")))).bind(\"pointer\")";
    // The same of a std::function, a global or a member of a global (`browser_hooks.open = [..]`): a
    // slot would be a hook_slots::Hook, whose place the record keeps; a plain one is filled unseen.
    const std::string function_object =
        "hasType(hasUnqualifiedDesugaredType(recordType(hasDeclaration(classTemplateSpecializationDecl("
        "hasName(\"::std::function\"))))))";
    const std::string object = "match cxxOperatorCallExpr(hasOverloadedOperatorName(\"=\"), isExpansionInFileMatching(\"" +
                               (pointer_files.empty() ? files : pointer_files) +
                               "\"), hasArgument(0, ignoringImplicit(expr(anyOf("
                               "declRefExpr(to(varDecl(hasGlobalStorage(), " + function_object + ").bind(\"object\"))), "
                               "memberExpr(member(fieldDecl(" + function_object + ").bind(\"object\")), "
                               "hasObjectExpression(ignoringImplicit(" + global + "))))).bind(\"lhs\")))).bind(\"pointer\")";
    std::string command = "clang-query ";
    if (!database.empty()) command += "-p '" + database + "' ";
    command += "'" + source + "' --extra-arg=-include" + clang_pass::source_location_shim() +
               " --extra-arg=-ferror-limit=0 -c 'set output diag' -c '" + assign + "' -c '" + set + "' -c '" + handed + "' -c '" + defines + "' -c '" + pointer + "' -c '" + object + "'";
    if (!args.empty()) command += " -- " + args;
    command += " 2>&1";
    return clang_pass::run(command);
}

// The fillings and pointers of clang's answer to the pass's queries.
inline Pass read_answer(const std::string& out) {
    static const std::regex note(R"re(^(/[^:]+):([0-9]+):[0-9]+: note: "(\w+)" binds here$)re");
    Pass pass;
    std::map<std::pair<std::string, int>, Filling> by_place;
    std::map<std::string, std::set<std::string>> bodies;  // "file:line" of a definition: what it reaches
    Filling current;
    PointerFill pointed;
    // What clang answered that the reading must understand: a match with no binding read, or fewer
    // counts of matches than queries, is a change of clang's wording that would leave the pass
    // reading nothing, and so passing; it is told among the errors instead.
    bool in_match = false, read_in_match = false;
    int answered = 0;
    static const std::regex matches_told(R"(^[0-9]+ match(es)?\.$)");
    bool written_next = false;  // the next line of clang's answer is the source of the left side
    std::size_t written_column = 0;
    std::string fn, def;
    const std::string shim = clang_pass::source_location_shim();
    auto end_match = [&] {
        if (in_match && !read_in_match) pass.errors.push_back("clang's answer read nothing: a match with no binding read");
        in_match = read_in_match = false;
        if (current.line > 0) {
            Filling& f = by_place[{current.file, current.line}];
            if (f.line == 0) f = {current.file, current.line, current.rhs_line, {}};
            if (!fn.empty()) f.reaches.insert(fn);
        } else if (!def.empty() && !fn.empty()) {
            bodies[def].insert(fn);
        }
        if (pointed.line > 0) pass.pointers.push_back(pointed);
        pointed = {};
        written_next = false;
        current = {};
        fn.clear();
        def.clear();
    };
    pass.errors = clang_pass::errors_of(out);
    std::size_t at = 0;
    while (at < out.size()) {
        std::size_t end = out.find('\n', at);
        if (end == std::string::npos) end = out.size();
        const std::string line = out.substr(at, end - at);
        at = end + 1;
        std::smatch m;
        if (written_next) {
            // "    audio_hooks::quick_voice = say;": the name from the column the left side begins at.
            static const std::regex name(R"(^(::)?[A-Za-z_]\w*(\s*::\s*[A-Za-z_]\w*)*(\s*\.\s*[A-Za-z_]\w*)*)");
            std::smatch w;
            const std::string from = written_column <= line.size() ? line.substr(written_column) : std::string();
            if (std::regex_search(from, w, name))
                for (const char c : w.str())
                    if (c != ' ' && c != '\t') pointed.written += c;
            written_next = false;
        }
        if (line.starts_with("Match #")) {
            end_match();
            in_match = true;
        } else if (std::regex_match(line, matches_told)) {
            end_match();
            ++answered;
        } else if (std::regex_match(line, m, note)) {
            read_in_match = true;
            const std::string file = m[1], name = m[3];
            const int n = std::stoi(m[2]);
            if (name == "pointer") pointed.file = file, pointed.line = n;
            if (name == "ptr") pointed.declared = file;
            if (name == "object") pointed.declared = file, pointed.function_object = true;
            if (name == "byhand") pointed.declared = file, pointed.by_hand = true;
            if (name == "lhs") {
                static const std::regex column(R"(^/[^:]+:[0-9]+:([0-9]+):)");
                std::smatch c;
                if (std::regex_search(line, c, column)) written_column = std::stoul(c[1]) - 1, written_next = true;
            }
            if (name == "fill") current.file = file, current.line = n;
            if (name == "rhs") current.rhs_line = n;
            if (name == "fn" && file != shim) fn = file + ":" + std::to_string(n);
            if (name == "def") def = file + ":" + std::to_string(n);
        }
    }
    end_match();
    if (answered != kQueries)
        pass.errors.push_back("clang's answer read nothing: " + std::to_string(answered) + " of the " +
                              std::to_string(kQueries) + " queries answered with a count of matches");
    // A header's assignment is met once for each time the unit reads it: each place once.
    std::sort(pass.pointers.begin(), pass.pointers.end(), [](const PointerFill& a, const PointerFill& b) {
        return std::tie(a.file, a.line, a.written) < std::tie(b.file, b.line, b.written);
    });
    pass.pointers.erase(std::unique(pass.pointers.begin(), pass.pointers.end(),
                                    [](const PointerFill& a, const PointerFill& b) {
                                        return a.file == b.file && a.line == b.line && a.written == b.written;
                                    }),
                        pass.pointers.end());
    for (auto& [place, f] : by_place) {
        // A function the files define is read through to what its body reaches.
        std::set<std::string> reaches, seen;
        std::vector<std::string> todo(f.reaches.begin(), f.reaches.end());
        while (!todo.empty()) {
            const std::string r = todo.back();
            todo.pop_back();
            if (!seen.insert(r).second) continue;
            const auto body = bodies.find(r);
            if (body == bodies.end()) reaches.insert(r);
            else todo.insert(todo.end(), body->second.begin(), body->second.end());
        }
        f.reaches = std::move(reaches);
        pass.fillings.push_back(std::move(f));
    }
    return pass;
}

// The pass over one unit: clang's answer, read.
inline Pass fillings_in(const std::string& source, const std::string& files, const std::string& database,
                        const std::string& args = "", const std::string& pointer_files = "") {
    return read_answer(answer_of(source, files, database, args, pointer_files));
}

// The filling that a slot's recorded place names, or none. The place is where the compiler made
// the slot's function, which for a lambda over several lines is its last line: the assignment is
// the last one that begins at or before it.
inline const Filling* filling_at(const Pass& pass, const std::string& file, int line) {
    const Filling* best = nullptr;
    for (const Filling& f : pass.fillings)
        if (f.file == file && f.line <= line && (!best || f.line > best->line)) best = &f;
    return best;
}

}  // namespace fillings
