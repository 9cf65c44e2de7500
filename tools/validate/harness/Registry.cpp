#include "tools/validate/harness/Registry.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Validate
{
namespace
{
    struct Group
    {
        int order;
        const char* name;
        Checks::Declare declare;
    };

    // Built during static initialisation, in whatever order the linker chose: made on first use.
    std::vector<Group>& groups()
    {
        static std::vector<Group> list;
        return list;
    }
} // namespace

Checks::Checks (int order, const char* name, Declare declare) { groups().push_back ({ order, name, declare }); }

void Checks::declareAll (Battery& battery)
{
    auto list = groups();
    std::sort (list.begin(), list.end(),
               [] (const Group& a, const Group& b) { return a.order != b.order ? a.order < b.order : std::strcmp (a.name, b.name) < 0; });
    for (const auto& group : list)
        group.declare (battery);
}
} // namespace Validate
