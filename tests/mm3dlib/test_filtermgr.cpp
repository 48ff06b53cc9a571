// The model filter registry: choosing filters by file name, the model's state
// around a read, pattern lists and the registry's lifetime.

#include "mm3dlib/filtermgr.h"

#include <gtest/gtest.h>

#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "mm3dlib/mm3dfilter.h"
#include "mm3dlib/ms3dfilter.h"
#include "mm3dlib/modelfilter.h"

namespace
{

// A model whose add/delete switch and undo switch tests may read.
class StateProbe : public Model
{
public:
    using Model::m_forceAddOrDelete;
    using Model::m_undoEnabled;
};

// What the fake filters were asked. They read only into a StateProbe.
struct Calls
{
    std::vector<std::string> log;   // "<extension> read" or "<extension> write"
    // Overwritten by each read, so it shows the latest one; a test that loops clears it first.
    bool forcedDuringRead = false;
    // Written by the filters' destructors, so a Calls object has to outlive the registry that owns
    // the filters.
    int deleted = 0;
};

// A filter for names ending in "." + extension (any case), reading and writing
// as configured; it accepts a pattern of its own only when asked to.
class FakeFilter : public ModelFilter
{
public:
    // The dot is added here: callers pass "mm3d" and the log shows ".mm3d read". Both readFile and
    // writeFile return the given result.
    FakeFilter(const std::string& extension, Calls& calls, bool readable = true,
               bool writable = true, Model::ModelError result = Model::ERROR_NONE)
        : m_extension("." + extension),
          m_calls(calls),
          m_readable(readable),
          m_writable(writable),
          m_result(result)
    {
    }
    ~FakeFilter() override { ++m_calls.deleted; }

    Model::ModelError readFile(Model* model, const char*) override
    {
        m_calls.log.push_back(m_extension + " read");
        // Sampled inside the call, because the switch is expected to be off again once the
        // registry's readFile returns.
        m_calls.forcedDuringRead = static_cast<StateProbe*>(model)->m_forceAddOrDelete;
        return m_result;
    }
    Model::ModelError writeFile(Model*, const char*) override
    {
        m_calls.log.push_back(m_extension + " write");
        return m_result;
    }
    // The extension plays no part here: a ".mm3d" fake answers true for "a.obj" as well, so the
    // choice by file type rests on isSupported.
    bool canRead(const char* name) override { return m_readable && accepts(name); }
    bool canWrite(const char* name) override { return m_writable && accepts(name); }
    bool isSupported(const char* name) override
    {
        const size_t n = name ? std::strlen(name) : 0;
        // The length test must come first, or a name shorter than the extension would move the
        // pointer before its start. For "a.MM3D" and ".mm3d", n is 6 and the comparison starts at
        // offset 1.
        return name && n >= m_extension.size() &&
               strcasecmp(name + n - m_extension.size(), m_extension.c_str()) == 0;
    }
    // Offers a pattern that accepts() rejects beside the real one, to show that the registry drops
    // what the filter itself refuses. The refused pattern is last here and first in getWriteTypes,
    // so both positions are covered.
    std::list<std::string> getReadTypes() override { return {"*" + m_extension, "*.refused"}; }
    std::list<std::string> getWriteTypes() override { return {"*.refused", "*" + m_extension}; }

private:
    // The null check keeps strstr from receiving a null pointer; a null name is turned down by
    // isSupported instead.
    bool accepts(const char* name) { return !name || std::strstr(name, ".refused") == nullptr; }

    std::string m_extension;
    Calls& m_calls;
    bool m_readable;
    bool m_writable;
    Model::ModelError m_result;
};

// The registry is shared by the whole process, so it is released before and after each test;
// otherwise filters of one test would still answer in the next.
class FilterManagerTest : public ::testing::Test
{
protected:
    void SetUp() override { FilterManager::release(); }
    // Runs while the calls member still exists, which the fake filters need because their
    // destructors count into it.
    void TearDown() override { FilterManager::release(); }

    // Asks for the instance on each use instead of storing it, because release() ends the life of
    // the earlier one.
    FilterManager* registry() { return FilterManager::getInstance(); }

    Calls calls;
};

TEST_F(FilterManagerTest, WithoutFiltersNothingIsKnownAndTheModelIsLeftAlone)
{
    StateProbe m;
    EXPECT_EQ(registry()->readFile(&m, "a.mm3d"), Model::ERROR_UNKNOWN_TYPE);
    EXPECT_EQ(registry()->writeFile(&m, "a.mm3d"), Model::ERROR_UNKNOWN_TYPE);
    EXPECT_FALSE(m.m_undoEnabled);
    EXPECT_FALSE(m.m_forceAddOrDelete);
    EXPECT_TRUE(registry()->getAllReadTypes().empty());
    // A null filter is refused, and the empty write list checked next shows that nothing was
    // added.
    EXPECT_FALSE(registry()->registerFilter(nullptr));
    EXPECT_TRUE(registry()->getAllWriteTypes().empty());
}

TEST_F(FilterManagerTest, FiltersAreChosenByExtensionFirstRegisteredFirst)
{
    ASSERT_TRUE(registry()->registerFilter(new FakeFilter("mm3d", calls)));
    ASSERT_TRUE(registry()->registerFilter(new FakeFilter("ms3d", calls)));
    // Shares its extension, in other case, with the first filter but returns ERROR_UNKNOWN. If it
    // were chosen for an mm3d name, the result would differ from the ERROR_NONE in the table.
    ASSERT_TRUE(registry()->registerFilter(new FakeFilter("MM3D", calls, true, true,
                                                          Model::ERROR_UNKNOWN)));
    StateProbe m;
    const struct
    {
        const char* name;
        Model::ModelError result;
        const char* chosen;
    } cases[] = {
        {"data/models/ball_gun.mm3d", Model::ERROR_NONE, ".mm3d"},
        {"DATA/BALL_GUN.MM3D", Model::ERROR_NONE, ".mm3d"},
        {"a.ms3d", Model::ERROR_NONE, ".ms3d"},
        {"a.obj", Model::ERROR_UNKNOWN_TYPE, nullptr},
        {nullptr, Model::ERROR_UNKNOWN_TYPE, nullptr},
    };
    for (const auto& c : cases)
    {
        const char* shown = c.name ? c.name : "(null)";
        calls.log.clear();
        EXPECT_EQ(registry()->readFile(&m, c.name), c.result) << shown;
        EXPECT_EQ(registry()->writeFile(&m, c.name), c.result) << shown;
        const std::vector<std::string> expected =
            c.chosen ? std::vector<std::string>{std::string(c.chosen) + " read",
                                                std::string(c.chosen) + " write"}
                     : std::vector<std::string>{};
        EXPECT_EQ(calls.log, expected) << shown;
    }
}

TEST_F(FilterManagerTest, FiltersThatCannotReadOrWriteArePassedOver)
{
    registry()->registerFilter(new FakeFilter("mm3d", calls, false, false));
    StateProbe m;
    EXPECT_EQ(registry()->readFile(&m, "a.mm3d"), Model::ERROR_UNKNOWN_TYPE);
    // The two directions report this differently: a write to a known type that no filter will
    // write is unsupported, while the read gives the same error as an unknown extension.
    EXPECT_EQ(registry()->writeFile(&m, "a.mm3d"), Model::ERROR_UNSUPPORTED_OPERATION);
    EXPECT_TRUE(calls.log.empty());

    // The search has to go on past the first filter, although that one matches the name.
    // ERROR_NO_FILE marks the results as coming from this second filter.
    registry()->registerFilter(new FakeFilter("mm3d", calls, true, true, Model::ERROR_NO_FILE));
    EXPECT_EQ(registry()->readFile(&m, "a.mm3d"), Model::ERROR_NO_FILE);
    EXPECT_EQ(registry()->writeFile(&m, "a.mm3d"), Model::ERROR_NO_FILE);
    EXPECT_EQ(calls.log, (std::vector<std::string>{".mm3d read", ".mm3d write"}));
}

TEST_F(FilterManagerTest, AReadForcesAddAndDeleteAndSwitchesUndoOnAfterwards)
{
    // One successful and one failing read, because the switches must end in the same state either
    // way.
    for (Model::ModelError result : {Model::ERROR_NONE, Model::ERROR_BAD_DATA})
    {
        // Drops the filter of the previous round, which was registered first and would otherwise
        // answer the second round with ERROR_NONE.
        FilterManager::release();
        registry()->registerFilter(new FakeFilter("mm3d", calls, true, true, result));
        StateProbe m;
        calls.forcedDuringRead = false;
        EXPECT_EQ(registry()->readFile(&m, "a.mm3d"), result);
        EXPECT_TRUE(calls.forcedDuringRead) << result;
        EXPECT_FALSE(m.m_forceAddOrDelete) << result;
        EXPECT_TRUE(m.m_undoEnabled) << result;
    }
    StateProbe written;
    // Uses the filter left from the last round; unlike a read, a write leaves the undo switch off.
    registry()->writeFile(&written, "a.mm3d");
    EXPECT_FALSE(written.m_undoEnabled);
}

TEST_F(FilterManagerTest, PatternListsKeepRegistrationOrderAndWhatEachFilterAccepts)
{
    registry()->registerFilter(new FakeFilter("one", calls));
    registry()->registerFilter(new FakeFilter("two", calls));
    EXPECT_EQ(registry()->getAllReadTypes(), (std::list<std::string>{"*.one", "*.two"}));
    EXPECT_EQ(registry()->getAllWriteTypes(), (std::list<std::string>{"*.one", "*.two"}));

    FilterManager::release();
    registry()->registerFilter(new Mm3dFilter());
    registry()->registerFilter(new Ms3dFilter());
    EXPECT_EQ(registry()->getAllReadTypes(), (std::list<std::string>{"*.mm3d", "*.ms3d"}));
    EXPECT_EQ(registry()->getAllWriteTypes(), (std::list<std::string>{"*.mm3d", "*.ms3d"}));
}

TEST_F(FilterManagerTest, ReleaseDeletesTheFiltersAndANewRegistryStartsEmpty)
{
    FilterManager* first = registry();
    EXPECT_EQ(registry(), first);
    first->registerFilter(new FakeFilter("mm3d", calls));
    first->registerFilter(new FakeFilter("ms3d", calls));
    FilterManager::release();
    EXPECT_EQ(calls.deleted, 2);
    FilterManager::release();   // nothing left to release
    StateProbe m;
    // The registry fetched here is a new one, so the mm3d filter registered earlier no longer
    // answers.
    EXPECT_EQ(registry()->readFile(&m, "a.mm3d"), Model::ERROR_UNKNOWN_TYPE);
    EXPECT_TRUE(calls.log.empty());
}

TEST_F(FilterManagerTest, TheMm3dFilterReadsThroughTheRegistry)
{
    registry()->registerFilter(new Mm3dFilter());
    registry()->registerFilter(new Ms3dFilter());
    // The process id keeps parallel runs from sharing one file, and the upper-case extension
    // checks that the real filter ignores case too.
    const std::string file = ::testing::TempDir() + "registry_" + std::to_string(getpid()) + ".MM3D";
    Model empty;
    ASSERT_EQ(registry()->writeFile(&empty, file.c_str()), Model::ERROR_NONE);
    StateProbe m;
    EXPECT_EQ(registry()->readFile(&m, file.c_str()), Model::ERROR_NONE);
    EXPECT_TRUE(m.m_undoEnabled);
    std::remove(file.c_str());
    // This error shows that the filter was still chosen by name and the read itself failed; an
    // unmatched name would give ERROR_UNKNOWN_TYPE.
    EXPECT_EQ(registry()->readFile(&m, file.c_str()), Model::ERROR_NO_FILE);
    EXPECT_STREQ(Model::errorToString(Model::ERROR_NO_FILE), "File does not exist");
}

}  // namespace
