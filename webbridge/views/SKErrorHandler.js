// Reports the page's console lines and uncaught errors to the application as "LEVEL: message".
(function () {
    "use strict";
    var handlers = window.webkit && window.webkit.messageHandlers;
    var handler = handlers && handlers.SKErrorHandler;
    if (!handler || window.__skErrorHandlerInstalled)
        return;
    window.__skErrorHandlerInstalled = true;

    function text(values) {
        return Array.prototype.map.call(values, function (value) {
            if (typeof value === "string")
                return value;
            if (value instanceof Error)
                return value.name + ": " + value.message;
            try {
                return JSON.stringify(value);
            } catch (e) {
                return String(value);
            }
        }).join(" ");
    }
    function post(level, message) {
        try {
            var posted = handler.postMessage(level + ": " + message);
            if (posted && posted.catch)
                posted.catch(function () {});
        } catch (e) {
        }
    }
    var levels = { log: "LOG", info: "INFO", warn: "WARN", debug: "DEBUG", trace: "TRACE", error: "ERROR" };
    Object.keys(levels).forEach(function (name) {
        var original = console[name];
        console[name] = function () {
            post(levels[name], text(arguments));
            if (original)
                return original.apply(console, arguments);
        };
    });
    window.addEventListener("error", function (event) {
        var where = event.filename ? " (" + event.filename + ":" + event.lineno + ":" + event.colno + ")" : "";
        post("ERROR", (event.message || "Uncaught error") + where);
    });
    window.addEventListener("unhandledrejection", function (event) {
        var reason = event.reason;
        post("ERROR", "Unhandled rejection: " + (reason instanceof Error ? reason.message : text([reason])));
    });
})();
