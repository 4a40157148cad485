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

  // One tab of the game writes its save at a time: the one holding the browser's lock on it (Web
  // Locks, let go by the browser when the tab closes or crashes), or where there are none, a lease in
  // localStorage that the writing tab renews and a waiting tab takes once it lapses. The others wait
  // under the game's notice; "Play here" asks the writing tab to save and let go, and the tab that
  // asked takes over once the save it was told of is the one it reads.
  var writer = (function () {
    var NAME = "busker:save";
    var LEASE = "busker-writer";  // no "busker:" prefix: not a key of the game's store
    var LEASE_MS = 4000, POLL_MS = 1000, HANDOVER_MS = 3000;
    var me = Math.random().toString(36).slice(2) + "-" + Date.now().toString(36);
    var locks = navigator.locks && typeof navigator.locks.request === "function" ? navigator.locks : null;
    var holding = false, tookOver = false, asking = false, release = null;
    var handedTo = null, handedUntil = 0;  // a tab that was handed the save takes it; no other tab does
    var channel = null;
    try {
      channel = new BroadcastChannel("busker:writer");
    } catch (e) {
    }
    function post(message) {
      if (channel) channel.postMessage(message);
      else try { localStorage.setItem("busker-writer-message", JSON.stringify({ m: message, n: Math.random() })); } catch (e) {}
    }
    function readLease() {
      try { return JSON.parse(localStorage.getItem(LEASE)) || null; } catch (e) { return null; }
    }
    function writeLease(id) {
      try { localStorage.setItem(LEASE, JSON.stringify({ id: id, until: Date.now() + LEASE_MS })); } catch (e) {}
    }
    function save() {
      try { return localStorage.getItem("busker:gamedata"); } catch (e) { return null; }
    }
    function granted() {
      holding = true;
      tookOver = true;
      asking = false;
      handedTo = null;
      post({ taken: me });
    }
    function lost() {
      holding = false;
      release = null;
    }
    function holdLock(lock) {
      if (!lock) return undefined;
      granted();
      return new Promise(function (resolve) { release = resolve; });
    }
    function request(options) {
      locks.request(NAME, options, holdLock).catch(lost);  // rejected when another tab steals it
    }
    // After the last save, once the tab that asked has it: waits until this browser shows that save.
    function takeHandedOver(text) {
      var until = Date.now() + HANDOVER_MS;
      (function check() {
        if (save() !== text && Date.now() < until) return setTimeout(check, 20);
        if (locks) request({ steal: true });
        else {
          writeLease(me);
          granted();
        }
      })();
    }
    function poll() {
      if (holding) {
        if (!locks) {
          var lease = readLease();
          // A tab hidden past its lease may find it taken: then it waits.
          if (lease && lease.id !== me && lease.until > Date.now()) lost();
          else writeLease(me);
        }
        return;
      }
      if (handedTo && handedTo !== me && Date.now() < handedUntil) return;
      if (locks) {
        if (!release) request({ ifAvailable: true });
        return;
      }
      var now = readLease();
      if (now && now.until > Date.now()) return;
      writeLease(me);
      // Two tabs can write at once: the one still named a moment later has it.
      setTimeout(function () {
        var after = readLease();
        if (!holding && after && after.id === me) granted();
      }, 300);
    }
    // The game saved (or has not started): stop writing and hand the save to the tab that asked.
    function letGo(to) {
      if (!holding) return;
      holding = false;
      tookOver = false;
      if (!locks) writeLease(to);
      post({ released: to, save: save() });
      if (release) {
        // Kept until the tab that asked steals it; let go anyway if it never comes.
        var mine = release;
        setTimeout(function () { if (release === mine) { mine(); release = null; } }, HANDOVER_MS);
      }
    }
    function onMessage(m) {
      if (!m) return;
      if (m.ask && holding) {
        if (window.Module && Module.buskerGame) Module.ccall("busker_hand_over", null, ["number"], [Module.buskerGame]);
        letGo(m.ask);
      } else if ("released" in m) {
        handedTo = m.released;
        handedUntil = Date.now() + HANDOVER_MS * 2;
        if (m.released === me) takeHandedOver(m.save);
      } else if (m.taken && m.taken !== me) {
        handedTo = null;
      }
    }
    if (channel) channel.onmessage = function (e) { onMessage(e.data); };
    else window.addEventListener("storage", function (e) {
      if (e.key === "busker-writer-message" && e.newValue) try { onMessage(JSON.parse(e.newValue).m); } catch (x) {}
    });
    window.addEventListener("pagehide", function () {
      // A closed tab's lease goes with it, so a waiting tab need not wait for it to lapse.
      if (holding && !locks) try { localStorage.removeItem(LEASE); } catch (e) {}
    });
    poll();
    setInterval(poll, POLL_MS);
    return {
      // Whether this tab may write now; checked before every write.
      holding: function () {
        if (holding && !locks) {
          var lease = readLease();
          if (lease && lease.id !== me && lease.until > Date.now()) lost();
        }
        return holding;
      },
      // True once after this tab took over from another.
      takeTookOver: function () {
        var was = tookOver;
        tookOver = false;
        return was;
      },
      ask: function () {
        asking = true;
        post({ ask: me });
      },
      mode: locks ? "locks" : "lease"
    };
  })();
  window.buskerWriter = writer;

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
      writer: writer,
      onFirstFrame: function () {
        timings.firstFrame = performance.now();
        performance.mark("busker-first-frame");
        loading.hidden = true;
        window.dispatchEvent(new Event("buskerfirstframe"));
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
