/*
 * Cuts the steady clock's milliseconds to 32 bits, wrapping after about 49.7 days.
 */
#include <mortar/TickCount.h>

#include <chrono>

namespace KQ_LIB {

uint32_t GetTickCountEx()
{
    using namespace std::chrono;
    return static_cast<uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

} // namespace KQ_LIB
