// node's ringmerge sees the process's environment as the native program does (HOME, XDG_*,
// RINGMERGE_*): emscripten's runtime otherwise gives a program a fixed environment of its own.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  for (var name in process.env) ENV[name] = process.env[name];
});
