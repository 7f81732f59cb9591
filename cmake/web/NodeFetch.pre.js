// Linked ahead of the browser build's JavaScript (--pre-js). Node 18 and later have a fetch()
// that cannot read local files, and this emscripten takes any fetch() for a browser's: under node
// the program reads its .wasm from disk instead, as it did before node had one.
var fetch = typeof process === 'object' && process.versions && process.versions.node ? undefined : globalThis.fetch;
