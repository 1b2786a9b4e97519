#include "measure/second_sampler.h"

namespace krelo {

// Not inlined, so that the count loop in measure() is compiled as if alone: the look for
// a resize and the repaint take no register from it.
[[gnu::noinline]] SecondField SecondSampler::awaitBoundary() {
    SecondField reference = read();
    SecondField latest = read();
    bool repainted = false;
    while (latest == reference) {  // not counted: waiting for a boundary
        const bool repaintNow = printer_ != nullptr && !repainted && platform::displayResized();
        if (repaintNow) {
            repainted = true;
            printer_->repaint();
        }
        latest = read();
        // A boundary the repaint's writing covered is no start: wait for the next.
        if (repaintNow) reference = latest;
    }
    return latest;
}

std::int32_t SecondSampler::measure() {
    SecondField latest = awaitBoundary();
    const SecondField reference = latest;
    std::uint32_t count = 0;  // wraps like the 32-bit counter it is
    while (reference == latest) {
        latest = read();
        ++count;
    }
    return static_cast<std::int32_t>(count);
}

}  // namespace krelo
