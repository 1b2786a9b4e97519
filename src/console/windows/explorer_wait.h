// The wait before a console of krelo's own closes: started from Explorer, the console
// goes the moment krelo ends, and with it the average the user came for.
#pragma once

namespace krelo::windows::explorerWait {

// Takes the start's facts once, after the streams' redirection is known.
void noteStart();

// After the run, when the start called for it: the prompt, one key, the input mode put back.
void atEnd();

}  // namespace krelo::windows::explorerWait
