#include "ReceivedCalls.h"

#include <gtest/gtest.h>

// A stand-in page hears every device message; what it keeps stays bounded
// however long nobody takes it, and what it keeps is the latest.
TEST(ReceivedCalls, KeepsOnlyTheLatestCalls)
{
    CReceivedCalls calls;
    const int noted = 10 * CReceivedCalls::kMaxCalls + 3;
    for (int i = 0; i < noted; ++i)
        calls.Note(QString::number(i));
    const QStringList kept = calls.Take();
    ASSERT_EQ(kept.size(), CReceivedCalls::kMaxCalls);
    EXPECT_EQ(kept.first(), QString::number(noted - CReceivedCalls::kMaxCalls));
    EXPECT_EQ(kept.last(), QString::number(noted - 1));
    EXPECT_TRUE(calls.Take().isEmpty());
}
