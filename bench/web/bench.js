// Runs the bare loop's worker for the query's seconds; its counts go to #counts, one
// number per second, and #status says "done" at the end.
'use strict';
(() => {
  const seconds = parseInt(location.search.slice(1), 10) || 5;
  const source = document.getElementById('krelo-worker').textContent;
  const worker = new Worker(URL.createObjectURL(new Blob([source], {type: 'text/javascript'})));
  const counts = [];
  worker.onmessage = (event) => {
    if (event.data.type === 'count') {
      counts.push(event.data.count);
      document.getElementById('counts').textContent = counts.join(' ');
    } else if (event.data.type === 'end') {
      document.getElementById('status').textContent = 'done';
      worker.terminate();
    }
  };
  worker.postMessage({seconds});
})();
