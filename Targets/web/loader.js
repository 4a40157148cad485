// Downloads busker.js, busker.wasm and busker.data with one progress bar, then starts the game.
// The game's own page: the HTML that emcc could write is not used.
(function () {
  "use strict";

  var FILES = ["busker.js", "busker.wasm", "busker.data"];
  // Query switches the game understands, and the argument each becomes. The game checks their values.
  var SWITCHES = { "revenue-url": "--revenue-url", "house-ads": "--house-ads", "seed": "--seed" };

  var canvas = document.getElementById("canvas");
  var loading = document.getElementById("loading");
  var barFill = document.getElementById("bar-fill");
  var bar = loading.querySelector(".bar");
  var status = document.getElementById("status");
  var timings = (window.buskerTimings = { start: performance.now() });

  function showMessage(text) {
    loading.hidden = true;
    document.getElementById("message-text").textContent = text;
    document.getElementById("message").hidden = false;
  }

  function hasWebGL2() {
    try {
      var probe = document.createElement("canvas");
      var gl = probe.getContext("webgl2");
      if (!gl) return false;
      var lose = gl.getExtension("WEBGL_lose_context");
      if (lose) lose.loseContext();
      return true;
    } catch (e) {
      return false;
    }
  }

  function megabytes(n) {
    return (n / 1048576).toFixed(1) + " MB";
  }

  // Every file's bytes so far and its expected size (0 until its headers are in).
  var progress = FILES.map(function () { return { loaded: 0, total: 0 }; });
  function showProgress() {
    var loaded = 0, total = 0, known = true;
    progress.forEach(function (p) {
      loaded += p.loaded;
      total += p.total;
      if (!p.total) known = false;
    });
    if (known && total > 0) {
      var share = Math.min(1, loaded / total);
      barFill.style.width = (share * 100).toFixed(1) + "%";
      bar.setAttribute("aria-valuenow", Math.round(share * 100));
      status.textContent = "Downloading " + megabytes(Math.min(loaded, total)) + " of " + megabytes(total);
    } else {
      status.textContent = "Downloading " + megabytes(loaded);
    }
  }

  function download(index) {
    var name = FILES[index];
    return fetch(name).then(function (response) {
      if (!response.ok) throw new Error("HTTP " + response.status + " for " + name);
      // A compressed response counts compressed bytes in its length: then the bar shows bytes only.
      var length = Number(response.headers.get("Content-Length")) || 0;
      if (!response.headers.get("Content-Encoding")) progress[index].total = length;
      if (!response.body || !response.body.getReader) {
        return response.arrayBuffer().then(function (buffer) {
          progress[index].loaded = progress[index].total = buffer.byteLength;
          showProgress();
          return buffer;
        });
      }
      var reader = response.body.getReader();
      var chunks = [];
      var received = 0;
      function pump() {
        return reader.read().then(function (step) {
          if (step.done) {
            var all = new Uint8Array(received);
            var at = 0;
            chunks.forEach(function (c) { all.set(c, at); at += c.length; });
            progress[index].loaded = progress[index].total = received;
            showProgress();
            return all.buffer;
          }
          chunks.push(step.value);
          received += step.value.length;
          progress[index].loaded = received;
          showProgress();
          return pump();
        });
      }
      return pump();
    });
  }

  // One tab of the game saves; another one opened beside it is told and plays without saving, rather
  // than each writing its own copy over the other's. The lock goes with the page that holds it.
  // Where the browser has no locks (an address that is not a secure context), another page writing
  // the save is the sign.
  var storageInUse = false;
  window.addEventListener("storage", function (e) {
    if (e.key === "busker:gamedata") storageInUse = true;
  });
  function holdTheGame() {
    if (!navigator.locks || !navigator.locks.request) return Promise.resolve();
    return new Promise(function (resolve) {
      navigator.locks.request("busker:game", { ifAvailable: true }, function (lock) {
        if (!lock) storageInUse = true;
        resolve();
        // Held for the page's whole life.
        return lock ? new Promise(function () {}) : undefined;
      }).catch(function () { resolve(); });
    });
  }

  function gameArguments() {
    var params = new URLSearchParams(location.search);
    var args = [];
    Object.keys(SWITCHES).forEach(function (key) {
      if (params.has(key)) args.push(SWITCHES[key], params.get(key));
    });
    return args;
  }

  function start(buffers) {
    timings.downloaded = performance.now();
    performance.mark("busker-downloaded");
    status.textContent = "Starting…";
    window.Module = {
      canvas: canvas,
      arguments: gameArguments(),
      wasmBinary: buffers[1],
      // The data package is already here; the game's script must not fetch it again.
      getPreloadedPackage: function () { return buffers[2]; },
      print: function (text) { console.log(text); },
      printErr: function (text) { console.warn(text); },
      storageInUse: function () { return storageInUse; },
      onFirstFrame: function () {
        timings.firstFrame = performance.now();
        performance.mark("busker-first-frame");
        loading.hidden = true;
      },
      onGameError: function (text) {
        timings.error = text;
        showMessage(text);
      },
      onAbort: function (what) {
        showMessage("The game stopped unexpectedly (" + what + "). Reloading the page starts it again.");
      }
    };
    var script = document.createElement("script");
    script.src = URL.createObjectURL(new Blob([buffers[0]], { type: "text/javascript" }));
    document.body.appendChild(script);
  }

  if (!hasWebGL2()) {
    showMessage("Busker needs WebGL 2 to draw the game, and this browser does not offer it. " +
                "Please open the page in a current Chrome, Firefox, Safari or Edge, " +
                "or switch on hardware acceleration in the browser's settings.");
    return;
  }
  showProgress();
  var held = holdTheGame();
  Promise.all(FILES.map(function (_, i) { return download(i); })).then(function (buffers) {
    return held.then(function () { start(buffers); });
  }, function (error) {
    showMessage("The game could not be downloaded (" + error.message + "). " +
                "Check the connection and reload the page.");
  });
})();
