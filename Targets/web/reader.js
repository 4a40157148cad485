// The canvas for screen readers and the keyboard: a hidden button for every control on screen, which
// presses it through the game (one the game would refuse now, such as an upgrade too dear, is marked
// aria-disabled and stays in the Tab order, so that its name and price are still heard), and a live
// region telling what changed.
(function () {
  "use strict";

  var POLL_MS = 250;
  var KEPT_NEWS = 4;  // older lines leave the live region, so it does not grow all game long
  var controls = document.getElementById("controls");
  var news = document.getElementById("news");
  var buttons = new Map();  // path -> button
  var last = null;  // what the game showed at the previous poll
  var words = null;  // the game's texts for the news, in its language: {language, numbers, texts}

  function game() {
    return window.Module && Module.buskerGame && Module.ccall ? Module.buskerGame : 0;
  }

  function ask(name) {
    var text = Module.ccall(name, "string", ["number"], [game()]);
    return text && text !== "null" ? JSON.parse(text) : null;
  }

  function say(text) {
    if (!text) return;
    var line = document.createElement("p");
    line.textContent = text;
    news.appendChild(line);
    while (news.childNodes.length > KEPT_NEWS) news.removeChild(news.firstChild);
  }

  // "Level {0} reached" with 7 -> "Level 7 reached"
  function sentence(key, args) {
    var text = words.texts[key];
    if (!text) return "";
    return text.replace(/\{(\d)\}/g, function (all, n) { return n < args.length ? String(args[n]) : all; });
  }

  // The game's texts again whenever it changes language; the page then speaks it too.
  function learnWords(language) {
    if (words && words.language === language) return;
    words = ask("busker_reader_texts");
    if (words) document.documentElement.lang = words.language;
  }

  function press(path) {
    if (!game()) return;
    try {
      Module.ccall("busker_click", "number", ["number", "string"], [game(), path]);
    } catch (e) {
      // A scene just rebuilt takes no press before its first frame; the button stays for another.
    }
    refresh();
  }

  // The buttons in the game's order; a button that stays keeps its node, and so the focus.
  function showControls(list) {
    var wanted = new Set();
    list.forEach(function (c, i) {
      wanted.add(c.path);
      var button = buttons.get(c.path);
      if (!button) {
        button = document.createElement("button");
        button.type = "button";
        button.addEventListener("click", function () {
          if (button.getAttribute("aria-disabled") !== "true") press(c.path);
        });
        buttons.set(c.path, button);
      }
      if (button.textContent !== c.name) button.textContent = c.name;
      if ("on" in c) button.setAttribute("aria-pressed", c.on ? "true" : "false");
      if (c.disabled) button.setAttribute("aria-disabled", "true");
      else button.removeAttribute("aria-disabled");
      if (controls.children[i] !== button) controls.insertBefore(button, controls.children[i] || null);
    });
    buttons.forEach(function (button, path) {
      if (wanted.has(path)) return;
      button.remove();
      buttons.delete(path);
    });
  }

  function moneyStep(money) {
    return money >= 10 ? Math.floor(Math.log10(money) + 1e-9) : 0;
  }

  function tell(now) {
    if (!last) return;
    var world = now.state.world;
    if (now.state.level > last.state.level) say(sentence("level", [now.state.level]));
    var before = last.state.world === world ? last.state.upgrades[world] : null;
    if (before) {
      now.state.upgrades[world].forEach(function (level, i) {
        if (level > before[i]) say(sentence(["boughtObjects", "boughtSpeed", "boughtFans"][i], [level]));
      });
      var step = moneyStep(now.state.money[world]);
      if (step > moneyStep(last.state.money[world]))
        say(sentence("money", [Math.pow(10, step).toLocaleString(words.numbers)]));
    }
    now.windows.forEach(function (w) {
      if (last.windows.indexOf(w) < 0) say(sentence("opened." + w, []));
    });
  }

  function refresh() {
    if (!game()) return;
    var answer = ask("busker_controls");
    var state = ask("busker_state");
    if (!answer || !state || !state.money) return;
    learnWords(answer.language);
    if (!words) return;
    showControls(answer.controls);
    var now = { state: state, windows: answer.windows };
    tell(now);
    last = now;
  }

  setInterval(refresh, POLL_MS);
})();
