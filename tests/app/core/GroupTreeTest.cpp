/*
 * Tests the tree of device groups on one small fixture of four groups. Removal, walking and
 * editing are each checked by their return values and by what the tree still holds afterwards.
 * Stored records name their children by id, so a tree can hold cycles and dangling ids, and the
 * walks must cope with both.
 */
#include "FixedText.h"
#include "GroupTree.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// 0 ─┬─ 1 ── 2
//    └─ 3
void Fill(CGroupTree &tree)
{
    // Parents come before their children. Group 0 is the root and names itself as parent.
    const std::pair<int64_t, int64_t> groups[] = {{0, 0}, {1, 0}, {2, 1}, {3, 0}};
    for (auto [id, parent] : groups) {
        ORGINFO org;
        org.id = id;
        org.parentId = parent;
        FixedText::Copy(org.name, QByteArray("g") + QByteArray::number(static_cast<qlonglong>(id)));
        tree.Add(org);
    }
}

std::vector<int64_t> Ids(CGroupTree &tree)
{
    std::vector<int64_t> ids;
    ORGINFO org;
    for (int r = tree.First(org); r == 0; r = tree.Next(org))
        ids.push_back(org.id);
    return ids;
}

} // namespace

TEST(GroupTree, RemovalReportsTheGroupsWhoseDevicesGo)
{
    struct Case
    {
        int64_t removed;
        std::vector<int64_t> emptied; // sub-groups before their parents
        std::vector<int64_t> left;
    };
    const Case cases[] = {
        {2, {2}, {0, 1, 3}},
        {1, {2, 1}, {0, 3}},
        {0, {2, 1, 3, 0}, {0}}, // the root stays
        {9, {}, {0, 1, 2, 3}},
    };
    for (const Case &c : cases) {
        CGroupTree tree;
        Fill(tree);
        EXPECT_EQ(tree.Remove(c.removed), c.emptied) << c.removed;
        EXPECT_EQ(Ids(tree), c.left) << c.removed;
    }
    // Removing group 2 must also strike it from the child list of group 1.
    CGroupTree tree;
    Fill(tree);
    tree.Remove(2);
    ORGINFO parent;
    ASSERT_EQ(tree.Get(1, parent), 0);
    EXPECT_TRUE(parent.children.empty());
}

TEST(GroupTree, WalksVisitEachGroupOnceInChildrenOrder)
{
    CGroupTree tree;
    Fill(tree);
    std::vector<int64_t> ids;
    ASSERT_TRUE(tree.Subtree(0, ids));
    EXPECT_EQ(ids, (std::vector<int64_t>{0, 1, 2, 3}));
    EXPECT_FALSE(tree.Subtree(7, ids));

    // A cycle, as a malformed file could leave it, and a child that is not stored.
    ORGINFO two;
    ASSERT_EQ(tree.Get(2, two), 0);
    // From 1 the walk meets 2, then 0, whose child 1 is already visited, then 3; 99 is skipped.
    // Removal lists children first, hence 3, 0, 2, 1, and keeps the root.
    two.children = {0, 1, 99};
    tree.Store(two);
    ids.clear();
    ASSERT_TRUE(tree.Subtree(1, ids));
    EXPECT_EQ(ids, (std::vector<int64_t>{1, 2, 0, 3}));
    EXPECT_EQ(tree.Remove(1), (std::vector<int64_t>{3, 0, 2, 1}));
    EXPECT_EQ(Ids(tree), std::vector<int64_t>{0});
}

TEST(GroupTree, AnEditRenamesOnlyWhenTheNameChanges)
{
    CGroupTree tree;
    Fill(tree);
    ORGINFO org;
    ASSERT_EQ(tree.Get(3, org), 0);
    const TreeItemToken item = TreeItemToken::New();
    // A changed token alone is an edit but not a rename.
    org.treeItemToken = item;
    bool renamed = true;
    EXPECT_TRUE(tree.Edit(org, renamed));
    EXPECT_FALSE(renamed);
    // The stored name must be cut by one character to make room for the terminator.
    std::memset(org.name, 'n', sizeof org.name); // no terminator
    EXPECT_TRUE(tree.Edit(org, renamed));
    EXPECT_TRUE(renamed);
    ORGINFO stored;
    ASSERT_EQ(tree.Get(3, stored), 0);
    EXPECT_EQ(stored.treeItemToken, item);
    EXPECT_EQ(std::string(stored.name), std::string(sizeof stored.name - 1, 'n'));
    EXPECT_TRUE(tree.HasName(QString(sizeof stored.name - 1, QLatin1Char('n'))));
    org.id = 42;
    EXPECT_FALSE(tree.Edit(org, renamed));
}
