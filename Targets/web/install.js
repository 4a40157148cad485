// The installable page: the service worker that keeps the game for offline starts (sw.js), and the
// "Install" button, shown only where the browser offers to install the page.
(function () {
  "use strict";

  var button = document.getElementById("install");
  var offer = null;

  window.addEventListener("beforeinstallprompt", function (e) {
    // The browser's own bar would cover the game; our button waits in the corner instead.
    e.preventDefault();
    offer = e;
    button.hidden = false;
  });
  button.addEventListener("click", function () {
    if (!offer) return;
    button.hidden = true;
    offer.prompt();
    offer = null;
  });
  window.addEventListener("appinstalled", function () {
    offer = null;
    button.hidden = true;
  });

  // After the first frame, so the worker's copy does not share the line with the game's own downloads
  // (the page's load comes before them: fetches do not hold it back).
  if ("serviceWorker" in navigator && window.isSecureContext) {
    window.addEventListener("buskerfirstframe", function () {
      navigator.serviceWorker.register("sw.js").catch(function (error) {
        console.warn("no offline start: " + error.message);
      });
    });
  }
})();
