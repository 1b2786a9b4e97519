#include "measure/second_sampler.h"

namespace krelo {

std::int32_t SecondSampler::measure() {
    SecondField reference = read();
    SecondField latest = read();
    while (latest == reference) latest = read();  // not counted: waiting for a boundary

    reference = latest;
    std::uint32_t count = 0;  // wraps like the 32-bit counter it is
    while (reference == latest) {
        latest = read();
        ++count;
    }
    return static_cast<std::int32_t>(count);
}

}  // namespace krelo
