// Lists the file-local names that two sources of one compile batch both define.
//
// A batched build compiles eight sources as one, so the helpers of an anonymous namespace or
// a static function meet the other sources' helpers. Two of one name either fail to compile
// or, with other parameters, quietly overload each other and a call can reach the wrong one.
// This reads the batch files CMake wrote under the build folder, takes each source's
// definitions that start a line (the house style writes them so) and fails on any name found
// in two sources of a batch. Run by ctest with the build folder as its argument.

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Names defined at the start of a line and not qualified by a class: functions, constants,
// classes and structs.
std::set<std::string> localNames(const std::string &text)
{
    static const std::regex record(R"(^(?:class|struct|enum(?: class)?|union) (\w+)\b(?!.*;\s*$))");
    static const std::regex function(
            R"(^(?:(?:static|inline|constexpr|const|template\s*<[^>]*>)\s+)*[\w:<>,\s\*&]+?[\s\*&](\w+)\s*(?:\(|=|\{|\[))");
    static const std::set<std::string> skipped{"main", "if", "for", "while", "switch", "return",
            "TEST", "TEST_F", "TEST_P", "PrintTo", "operator"};
    std::set<std::string> names;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || std::string(" \t#/{})").find(line[0]) != std::string::npos
                || line.rfind("namespace", 0) == 0 || line.rfind("using", 0) == 0)
            continue;
        std::smatch m;
        std::string name;
        size_t at = 0;
        if (std::regex_search(line, m, record) || std::regex_search(line, m, function)) {
            name = m[1];
            at = size_t(m.position(1));
        }
        if (name.empty() || skipped.count(name))
            continue;
        bool upper = true;
        for (char c : name)
            upper = upper && !(c >= 'a' && c <= 'z');
        if (upper) // macros
            continue;
        // A member defined out of its class (`Cart::total(`) is not file-local; a qualified
        // name further on (`= core::sizeCodes()`) says nothing of the one defined here.
        if (at >= 2 && line.compare(at - 2, 2, "::") == 0)
            continue;
        names.insert(name);
    }
    return names;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::cerr << "usage: unity_names <build folder>\n";
        return 2;
    }
    static const std::regex include(R"re(#include "([^"]+)")re");
    int batches = 0;
    int clashes = 0;
    for (const auto &entry : fs::recursive_directory_iterator(argv[1])) {
        const std::string file = entry.path().filename().string();
        if (!entry.is_regular_file() || file.rfind("unity_", 0) != 0
                || entry.path().extension() != ".cxx")
            continue;
        ++batches;
        const std::string text = readAll(entry.path());
        std::map<std::string, std::vector<std::string>> owners;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), include);
                it != std::sregex_iterator(); ++it) {
            const fs::path source = (*it)[1].str();
            for (const std::string &name : localNames(readAll(source)))
                owners[name].push_back(source.filename().string());
        }
        for (const auto &[name, sources] : owners) {
            if (sources.size() < 2)
                continue;
            ++clashes;
            std::cout << entry.path().string() << ": " << name << " in";
            for (const std::string &s : sources)
                std::cout << ' ' << s;
            std::cout << '\n';
        }
    }
    std::cout << batches << " batches, " << clashes << " names defined twice in one batch\n";
    return clashes == 0 ? 0 : 1;
}
