// Downloads busker.js, busker.wasm and busker.data with one progress bar, then starts the game.
// The game's own page: the HTML that emcc could write is not used.
(function () {
  "use strict";

  var FILES = ["busker.js", "busker.wasm", "busker.data"];
  // Query switches the game understands, and the argument each becomes. The game checks their values.
  var SWITCHES = {
    "revenue-url": "--revenue-url", "house-ads": "--house-ads", "seed": "--seed", "fixed": "--fixed"
  };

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

  // The game's own WebGL 2 context, made on its canvas now: the browser sets it up while the files
  // download, and the game, asking for the same attributes (WebGame::Start's), is handed this one.
  // Sized as the game sizes the canvas, so its buffers are made once.
  function makeGameContext() {
    try {
      var box = canvas.getBoundingClientRect();
      var ratio = window.devicePixelRatio || 1;
      canvas.width = Math.max(1, Math.round(box.width * ratio));
      canvas.height = Math.max(1, Math.round(box.height * ratio));
      return !!canvas.getContext("webgl2", {
        alpha: false, depth: true, stencil: false, antialias: true, premultipliedAlpha: true,
        preserveDrawingBuffer: false, powerPreference: "default", failIfMajorPerformanceCaveat: false
      });
    } catch (e) {
      return false;
    }
  }

  function megabytes(n) {
    return (n / 1048576).toFixed(1) + " MB";
  }

  // The wasm being compiled as it downloads, where the browser can.
  var compiling = null;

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
      var body = response.body;
      if (name === "busker.wasm" && WebAssembly.compileStreaming && body.tee) {
        // The browser compiles the wasm while it arrives; the bytes are still read for the bar.
        var both = body.tee();
        body = both[0];
        compiling = WebAssembly.compileStreaming(
          new Response(both[1], { headers: { "Content-Type": "application/wasm" } }));
        compiling.catch(function () {});  // the bytes are compiled instead
      }
      var reader = body.getReader();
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
  // than each writing its own copy over the other's. Each page says hello on a channel; a page that
  // was there first answers, and the one answered stops saving. A page that comes back from the
  // back-forward cache has missed what the others saved: any running page answers it. Where there is
  // no channel, another page writing the save is the sign.
  var storageInUse = false;
  var self = { since: performance.timeOrigin || Date.now(), id: Math.random() };
  function olderThan(other) {
    return self.since < other.since || (self.since === other.since && self.id < other.id);
  }
  var channel = null;
  try {
    channel = new BroadcastChannel("busker:game");
  } catch (e) {
  }
  function sayHello(back) {
    if (channel) channel.postMessage({ hello: true, since: self.since, id: self.id, back: back });
  }
  if (channel) {
    channel.onmessage = function (e) {
      var m = e.data || {};
      if (m.hello) {
        if (m.back || olderThan(m)) channel.postMessage({ here: true, to: m.id });
        else storageInUse = true;  // an older page said hello only now
      } else if (m.here && m.to === self.id) {
        storageInUse = true;
      }
    };
  }
  window.addEventListener("pageshow", function (e) {
    if (e.persisted) sayHello(true);
  });
  window.addEventListener("storage", function (e) {
    if (e.key === "busker:gamedata") storageInUse = true;
  });
  sayHello(false);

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
      // The module compiled during the download, or else from its bytes now.
      instantiateWasm: function (imports, receive) {
        var compile = function () { return WebAssembly.compile(buffers[1]); };
        (compiling ? compiling.catch(compile) : compile()).then(function (module) {
          return WebAssembly.instantiate(module, imports).then(function (instance) { receive(instance, module); });
        }).catch(function (error) {
          showMessage("The game could not start (" + error.message + "). Reloading the page starts it again.");
        });
        return {};
      },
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

  if (!makeGameContext()) {
    showMessage("Busker needs WebGL 2 to draw the game, and this browser does not offer it. " +
                "Please open the page in a current Chrome, Firefox, Safari or Edge, " +
                "or switch on hardware acceleration in the browser's settings.");
    return;
  }
  showProgress();
  Promise.all(FILES.map(function (_, i) { return download(i); })).then(start, function (error) {
    showMessage("The game could not be downloaded (" + error.message + "). " +
                "Check the connection and reload the page.");
  });
})();
