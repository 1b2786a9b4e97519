#include "measure/second_sampler.h"

namespace krelo {

std::int32_t SecondSampler::measure() {
    SecondField reference = read();
    SecondField latest = read();
    bool repainted = false;
    while (latest == reference) {  // not counted: waiting for a boundary
        if (console_ != nullptr && !repainted && platform::displayResized()) {
            repainted = true;
            console_->repaint();
            // A boundary the repaint's writing covered is no start: wait for the next.
            latest = reference = read();
            continue;
        }
        latest = read();
    }

    reference = latest;
    std::uint32_t count = 0;  // wraps like the 32-bit counter it is
    while (reference == latest) {
        latest = read();
        ++count;
    }
    return static_cast<std::int32_t>(count);
}

}  // namespace krelo
