// The bare loop's worker (--pre-js): main runs when the page sends the seconds.
Module.noInitialRun = true;
self.onmessage = (event) => {
  const start = () => Module.callMain([String(event.data.seconds)]);
  if (Module.calledRun) start(); else Module.onRuntimeInitialized = start;
};
