// The application calls SignKit.trigger(message) for every event it sends this page (lifecycle
// events, accessibility settings, ...): each is listed with its kind. What it sends while the page
// loads reaches the page once its document is parsed; this script runs in the page's <head>, so
// the bridge is there before anything else, and events that come before the list exists wait for
// it.
(function () {
  const waiting = [];

  function show(message) {
    const item = document.createElement("li");
    const params = (message && message.params) || {};
    item.textContent = [message && message.action, params.event].filter(Boolean).join(": ");
    document.getElementById("events").appendChild(item);
  }

  window.SignKit = {
    trigger(message) {
      if (document.getElementById("events")) show(message);
      else waiting.push(message);
    },
  };

  document.addEventListener("DOMContentLoaded", () => waiting.splice(0).forEach(show));
})();
