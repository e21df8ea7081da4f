/*
 * Checks that Push writes numbers 1, 2 and on into the caller's own message, that NewSeq draws
 * from the same counter, and that Pop hands a stored request out once.
 */
#include "PendingRequests.h"
#include "TestMessages.h"

#include <gtest/gtest.h>

TEST(PendingRequests, RequestIsStampedInPlaceAndTakenOnce)
{
    CPendingRequests requests;
    Inner_Msg request = TestMessage(202);
    requests.Push(request);
    EXPECT_EQ(request.seq, 1u);
    Inner_Msg second = TestMessage(203);
    requests.Push(second);
    EXPECT_EQ(second.seq, 2u);
    EXPECT_EQ(requests.NewSeq(), 3u);

    Inner_Msg stored;
    ASSERT_EQ(requests.Pop(1, stored), 0);
    EXPECT_EQ(stored.type, 202);
    EXPECT_EQ(stored.seq, 1u);
    Inner_Msg untouched = TestMessage(99);
    EXPECT_EQ(requests.Pop(1, untouched), -1);
    // Number 3 was drawn by NewSeq, so no request is stored under it.
    EXPECT_EQ(requests.Pop(3, untouched), -1);
    EXPECT_EQ(untouched.type, 99);
}
