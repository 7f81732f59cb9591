// Linked ahead of the browser build's own JavaScript (--pre-js). Keeps the game's data folder in
// the page's IndexedDB: mounted at the folder the game will use and read in before main runs;
// Module.blastaraSaveData() writes it back (engine/storage/WebFs.cpp calls it).
(function () {
  function dataDir() {
    var args = Module['arguments'] || [];
    var dir = null;
    for (var i = 0; i < args.length; i++) {
      if (args[i] === '--data-dir' && i + 1 < args.length) dir = args[i + 1];
      else if (args[i].indexOf('--data-dir=') === 0) dir = args[i].slice('--data-dir='.length);
    }
    // The order the game itself uses (engine/core/Paths.cpp).
    var env = typeof ENV !== 'undefined' ? ENV : {};
    if (!dir && env['BLASTARA_DATA_DIR']) dir = env['BLASTARA_DATA_DIR'];
    if (!dir && env['XDG_DATA_HOME']) dir = env['XDG_DATA_HOME'] + '/blastara';
    if (!dir) dir = (env['HOME'] || '/home/web_user') + '/.local/share/blastara';
    if (dir.charAt(0) !== '/') dir = '/' + dir;
    return dir.replace(/\/+$/, '') || '/';
  }

  Module['blastaraSaveData'] = function () {
    var d = Module['blastaraData'];
    if (!d || !d.readable) return;  // never write over a saved game that could not be read
    if (d.busy) { d.again = true; return; }
    d.busy = true;
    FS.syncfs(false, function (e) {
      d.busy = false;
      if (e) err('saving the game in the browser failed: ' + e);
      else d.saves++;
      if (d.again) { d.again = false; Module['blastaraSaveData'](); }
    });
  };

  Module['preRun'] = [].concat(Module['preRun'] || []);
  Module['preRun'].push(function () {
    if (typeof indexedDB === 'undefined') return;  // node: the folder stays in memory
    var dir = dataDir();
    var d = { dir: dir, readable: false, busy: false, again: false, saves: 0 };
    Module['blastaraData'] = d;
    try {
      FS.mkdirTree(dir);
      FS.mount(IDBFS, {}, dir);
    } catch (e) {
      err('the saved game cannot be kept in this browser (' + dir + '): ' + e + '; progress lasts until the page closes');
      return;
    }
    addRunDependency('blastara-data');
    FS.syncfs(true, function (e) {
      if (e) err('the saved game could not be read from the browser (' + e + '); it is left as it is and this session is not saved');
      else d.readable = true;
      removeRunDependency('blastara-data');
    });
  });
})();
