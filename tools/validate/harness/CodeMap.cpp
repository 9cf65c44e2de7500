#include "tools/validate/harness/CodeMap.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <cxxabi.h>
#include <fcntl.h>
#include <gelf.h>
#include <link.h>
#include <map>
#include <string>
#include <string_view>
#include <unistd.h>

namespace
{
/** Skips a thunk's call offset ("h<n>_" or "v<n>_<n>_"); false when there is none. */
bool skipCallOffset (std::string_view s, size_t& i)
{
    if (i >= s.size() || (s[i] != 'h' && s[i] != 'v'))
        return false;
    const int numbers = s[i] == 'h' ? 1 : 2;
    ++i;
    for (int k = 0; k < numbers; ++k)
    {
        const auto end = s.find ('_', i);
        if (end == std::string_view::npos)
            return false;
        i = end + 1;
    }
    return true;
}

/** The scope a function's name opens with: "juce" for juce::X::f, "std" for the standard
    library's instances, the enclosing function's scope for a lambda or a local class, the
    name itself for a C function; empty for forms it does not know. Only the front of the
    name is read: parameter and template argument types say nothing about whose code it is. */
std::string_view outerScope (std::string_view s)
{
    if (s.substr (0, 2) != "_Z")
        return s.substr (0, s.find ('.')); // C; "f.cold" is f's
    size_t i = 2;
    while (i + 1 < s.size())
    {
        const char c = s[i], next = s[i + 1];
        if (c == 'T' && (next == 'h' || next == 'v'))
        {
            // A this-adjusting thunk, then the function it forwards to.
            ++i;
            if (! skipCallOffset (s, i))
                return {};
        }
        else if (c == 'T' && next == 'c')
        {
            i += 2;
            if (! skipCallOffset (s, i) || ! skipCallOffset (s, i))
                return {};
        }
        else if (c == 'T' && (next == 'W' || next == 'H'))
            i += 2; // a thread_local's wrapper or initialiser: the variable's scope
        else if (c == 'Z' || c == 'L')
            ++i; // a local entity (the enclosing function follows), or internal linkage
        else if (c == 'N')
        {
            ++i;
            while (i < s.size() && (s[i] == 'r' || s[i] == 'V' || s[i] == 'K'))
                ++i;
            if (i < s.size() && (s[i] == 'R' || s[i] == 'O'))
                ++i;
        }
        else if (c == 'S' && std::strchr ("tabsiod", next) != nullptr)
            return "std"; // St is std::, the others its abbreviations (Sa: std::allocator...)
        else if (std::isdigit ((unsigned char) c))
        {
            size_t length = 0;
            while (i < s.size() && std::isdigit ((unsigned char) s[i]))
                length = length * 10 + (size_t) (s[i++] - '0');
            return s.substr (i, length);
        }
        else
            return {};
    }
    return {};
}
} // namespace

bool CodeMap::isLibraryName (const char* symbol) noexcept
{
    // JUCE (its modules, the format wrappers, the VST3 SDK it bundles), the standard library,
    // and the entry points the formats define, which only the wrapper implements.
    static constexpr std::string_view library[] = { "juce",           "Steinberg",        "std",         "__gnu_cxx",
                                                    "__cxxabiv1",     "GetPluginFactory", "ModuleEntry", "ModuleExit",
                                                    "lv2_descriptor", "lv2ui_descriptor" };
    const auto scope = outerScope (symbol);
    return ! scope.empty() && std::find (std::begin (library), std::end (library), scope) != std::end (library);
}

namespace
{
struct Loaded
{
    std::string path;
    std::uintptr_t bias;
};

/** Reads a binary's symbol table into functions (start, end -> library code); false when the
    file has none. */
bool readSymbols (const Loaded& binary, std::map<std::pair<std::uintptr_t, std::uintptr_t>, std::pair<bool, std::string>>& functions)
{
    const int fd = ::open (binary.path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool found = false;
    if (Elf* elf = elf_begin (fd, ELF_C_READ, nullptr))
    {
        Elf_Scn* section = nullptr;
        while ((section = elf_nextscn (elf, section)) != nullptr)
        {
            GElf_Shdr header;
            if (gelf_getshdr (section, &header) == nullptr || header.sh_type != SHT_SYMTAB || header.sh_entsize == 0)
                continue;
            Elf_Data* data = elf_getdata (section, nullptr);
            if (data == nullptr)
                continue;
            found = true;
            const auto count = header.sh_size / header.sh_entsize;
            for (size_t k = 0; k < count; ++k)
            {
                GElf_Sym symbol;
                if (gelf_getsym (data, (int) k, &symbol) == nullptr || GELF_ST_TYPE (symbol.st_info) != STT_FUNC || symbol.st_size == 0
                    || symbol.st_shndx == SHN_UNDEF)
                    continue;
                const char* name = elf_strptr (elf, header.sh_link, symbol.st_name);
                if (name == nullptr)
                    continue;
                const auto start = binary.bias + (std::uintptr_t) symbol.st_value;
                const bool library = CodeMap::isLibraryName (name);
                // Aliases (constructors, identical code folded together) share one range: if
                // any of them is the product's, so is the code.
                auto [it, added] = functions.try_emplace ({ start, start + (std::uintptr_t) symbol.st_size }, library, name);
                if (! added && it->second.first && ! library)
                    it->second = { false, name };
            }
        }
        elf_end (elf);
    }
    ::close (fd);
    return found;
}
} // namespace

std::unique_ptr<CodeMap> CodeMap::forModulesUnder (const juce::String& pathPrefix)
{
    struct Search
    {
        std::string prefix;
        std::vector<Segment> segments;
        std::vector<Loaded> binaries;
    } search { pathPrefix.toStdString(), {}, {} };

    dl_iterate_phdr (
        [] (dl_phdr_info* info, size_t, void* data)
        {
            auto& s = *static_cast<Search*> (data);
            if (info->dlpi_name == nullptr || std::string (info->dlpi_name).rfind (s.prefix, 0) != 0)
                return 0;
            s.binaries.push_back ({ info->dlpi_name, (std::uintptr_t) info->dlpi_addr });
            for (int h = 0; h < info->dlpi_phnum; ++h)
                if (info->dlpi_phdr[h].p_type == PT_LOAD)
                {
                    const auto start = (std::uintptr_t) (info->dlpi_addr + info->dlpi_phdr[h].p_vaddr);
                    s.segments.push_back ({ start, start + (std::uintptr_t) info->dlpi_phdr[h].p_memsz });
                }
            return 0;
        },
        &search);

    auto map = std::make_unique<CodeMap>();
    map->segments = std::move (search.segments);
    map->binaries = (int) search.binaries.size();

    elf_version (EV_CURRENT);
    std::map<std::pair<std::uintptr_t, std::uintptr_t>, std::pair<bool, std::string>> functions;
    for (const auto& binary : search.binaries)
        map->symbolTables += readSymbols (binary, functions) ? 1 : 0;

    for (const auto& [range, owner] : functions)
    {
        map->functions.push_back ({ range.first, range.second, owner.first, map->names.size() });
        map->names.add (owner.second);
    }
    return map;
}

bool CodeMap::contains (std::uintptr_t address) const noexcept
{
    for (const auto& s : segments)
        if (address >= s.start && address < s.end)
            return true;
    return false;
}

const CodeMap::Function* CodeMap::find (std::uintptr_t address) const noexcept
{
    // The last function starting at or before the address, if it reaches that far.
    auto it =
        std::upper_bound (functions.begin(), functions.end(), address, [] (std::uintptr_t a, const Function& f) { return a < f.start; });
    if (it == functions.begin())
        return nullptr;
    --it;
    return address < it->end ? &*it : nullptr;
}

bool CodeMap::isLibraryCode (std::uintptr_t address) const noexcept
{
    const auto* f = find (address);
    return f != nullptr && f->library;
}

int CodeMap::numFunctions (bool library) const noexcept
{
    return (int) std::count_if (functions.begin(), functions.end(), [library] (const Function& f) { return f.library == library; });
}

juce::String CodeMap::describe() const
{
    if (binaries == 0)
        return "no binary of the plug-in is loaded";
    if (! hasSymbols())
        return "the plug-in binary has no symbol table (stripped)";
    return juce::String (numFunctions (false)) + " product functions, " + juce::String (numFunctions (true))
           + " of JUCE and the standard library";
}

juce::String CodeMap::describeAddress (std::uintptr_t address) const
{
    if (! contains (address))
        return {};
    const auto* f = find (address);
    if (f == nullptr)
        return "?  [product: no symbol]";
    int status = 0;
    char* demangled = abi::__cxa_demangle (names[f->name].toRawUTF8(), nullptr, nullptr, &status);
    const juce::String name = status == 0 && demangled != nullptr ? juce::String (demangled) : names[f->name];
    std::free (demangled);
    return name.substring (0, 160) + (f->library ? "  [library]" : "  [product]");
}
