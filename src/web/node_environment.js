// The plain-text program under node: getenv sees the process's environment
// (SPIRALDO_PRINTER among it), not only the runtime's few defaults.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  Object.assign(ENV, process.env);
});
