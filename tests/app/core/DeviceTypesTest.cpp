#include "DeviceTypes.h"

#include <gtest/gtest.h>

// The codes the add dialog offers (1 DVR, 2 IPC, 3 the marked camera, 4 the
// decoder, 5 HVR), the two further kinds a LAN search reports (7, 8), and
// what an unknown or unread device carries (0, -1).
TEST(DeviceTypes, TwoCodesAreIpCamerasAndOneADecoder)
{
    const struct {
        int devType;
        bool ipCamera;
        bool decoder;
    } rows[] = {
        {-1, false, false}, {0, false, false}, {1, false, false}, {2, true, false}, {3, true, false},
        {4, false, true},   {5, false, false}, {7, false, false}, {8, false, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.devType);
        EXPECT_EQ(DeviceType::IsIpCamera(row.devType), row.ipCamera);
        EXPECT_EQ(DeviceType::IsDecoder(row.devType), row.decoder);
    }
}
