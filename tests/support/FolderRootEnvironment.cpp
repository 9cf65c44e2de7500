// Linked whole into every test binary that reaches the framework's state: all data folders
// and the preferences file live in a throw-away root for the whole run; tests that need a
// clean slate open their own ScopedFolderRoot on top.
#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace
{
class FolderRootEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        folders = std::make_unique<ScopedFolderRoot>();
        // Plug-in binaries the tests load find their folders through the environment.
        setenv ("HALVEX_FOLDERS_ROOT", folders->getRoot().getFullPathName().toRawUTF8(), 1);
    }

    void TearDown() override { folders.reset(); }

private:
    std::unique_ptr<ScopedFolderRoot> folders;
};

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment (new FolderRootEnvironment);
} // namespace
