// The application calls SignKit.trigger(message) for every event it sends this page (lifecycle
// events, accessibility settings, ...): each is listed with its kind.
window.SignKit = {
  trigger(message) {
    const item = document.createElement("li");
    const params = (message && message.params) || {};
    item.textContent = [message && message.action, params.event].filter(Boolean).join(": ");
    document.getElementById("events").appendChild(item);
  },
};
