// The page around the game: reads the URL's query into command-line options, shows a loading bar,
// caps the pixel ratio, unlocks audio and the landscape lock on the first touch, then starts
// blastara.js. Nothing from the query is ever put into the page as markup or run as code: it reaches
// the game only as separate argv strings, and the game's own option parser judges them.
'use strict';

(function () {
  // Phones at 3x would fill four times the pixels of 1.5x for little gain on a small screen.
  var MAX_PIXEL_RATIO = 2;

  // The options a URL may carry. Options that name files or folders (--data-dir, --json,
  // --screenshot, --capture-screens), start simulations or processes (--matches, --balance,
  // --jobs, --headless) or size the window (the page does that) are left out on purpose.
  var NAME = /^[A-Za-z][A-Za-z0-9_-]{0,63}$/;
  var INT = /^-?[0-9]{1,9}$/;
  var NUMBER = /^-?[0-9]{1,6}(\.[0-9]{1,6})?$/;
  var QUERY_OPTIONS = {
    'scene': NAME,
    'level': INT,
    'seed': /^[0-9]{1,19}$/,
    'rank': INT,
    'skip-onboarding': null,
    'autoplay': null,
    'autoplay-skill': NUMBER,
    'popup': NAME,
    'text-size': NAME,
    'render-scale': NUMBER,
    'ads': NAME,
    'offline': null,
    'tuning': null,
    'log-level': NAME
  };

  var $ = function (id) { return document.getElementById(id); };
  var canvas = $('canvas');

  function showMessage(title, text) {
    var box = $('message');
    box.textContent = '';
    var head = document.createElement('strong');
    head.textContent = title;
    box.appendChild(head);
    box.appendChild(document.createTextNode(text));
    box.classList.remove('hidden');
    $('loading').classList.add('hidden');
  }

  function showNotice(text) {
    var n = $('notice');
    n.textContent = text;
    n.classList.remove('hidden');
    setTimeout(function () { n.classList.add('hidden'); }, 8000);
  }

  // ?scene=Blastara&level=5&autoplay -> ['--scene', 'Blastara', '--level', '5', '--autoplay'].
  // Returns the arguments and what was refused (shown to the player and in the console).
  function queryToArguments(search) {
    var args = [], refused = [], seen = {};
    new URLSearchParams(search).forEach(function (value, key) {
      if (!Object.prototype.hasOwnProperty.call(QUERY_OPTIONS, key)) {
        refused.push("'" + key + "' is not an option the page passes on");
        return;
      }
      if (seen[key]) {
        refused.push("'" + key + "' is given more than once");
        return;
      }
      seen[key] = true;
      var form = QUERY_OPTIONS[key];
      if (form === null) {
        if (value !== '' && value !== '1') refused.push("'" + key + "' takes no value");
        else args.push('--' + key);
        return;
      }
      if (!form.test(value)) {
        refused.push("'" + key + "' needs a " + (form === NAME ? 'name' : 'number') + (value === '' ? '' : ", not '" + value + "'"));
        return;
      }
      args.push('--' + key, value);
    });
    return { args: args, refused: refused };
  }

  function hasWebGL2() {
    try {
      var probe = document.createElement('canvas');
      return !!(window.WebGL2RenderingContext && probe.getContext('webgl2'));
    } catch (e) {
      return false;
    }
  }

  function capPixelRatio() {
    var desc = Object.getOwnPropertyDescriptor(window, 'devicePixelRatio') ||
               Object.getOwnPropertyDescriptor(Object.getPrototypeOf(window), 'devicePixelRatio');
    if (!desc || !desc.get || !desc.configurable) return;
    var real = desc.get;
    Object.defineProperty(window, 'devicePixelRatio', {
      configurable: true,
      get: function () { return Math.min(real.call(window) || 1, MAX_PIXEL_RATIO); }
    });
  }

  // Browsers let a page start sound and take the screen only from a touch or a key.
  function unlockOnFirstGesture() {
    var audioDone = false, screenDone = false;
    function resumeAudio() {
      var sdl = window.Module && Module.SDL2;
      var ctx = sdl && sdl.audioContext;
      if (ctx && ctx.state === 'suspended') ctx.resume();
      audioDone = !!ctx && ctx.state !== 'suspended';
    }
    function landscape() {
      if (screenDone) return;
      screenDone = true;
      var coarse = window.matchMedia && matchMedia('(pointer: coarse)').matches;
      var orientation = screen.orientation;
      if (!coarse || !orientation || !orientation.lock || document.fullscreenElement) return;
      var root = document.documentElement;
      var full = root.requestFullscreen ? root.requestFullscreen({ navigationUI: 'hide' }) : null;
      if (!full || !full.then) return;
      // Where the lock is refused the rotate hint (CSS, portrait only) stays the fallback.
      full.then(function () { return orientation.lock('landscape'); }).catch(function () {});
    }
    function onGesture(e) {
      if (!audioDone) resumeAudio();
      // From touchend, so the tap that starts it reaches the game whole.
      if (e.type === 'touchend') landscape();
      if (audioDone && screenDone) {
        ['touchstart', 'touchend', 'mousedown', 'keydown'].forEach(function (t) {
          window.removeEventListener(t, onGesture, true);
        });
      }
    }
    ['touchstart', 'touchend', 'mousedown', 'keydown'].forEach(function (t) {
      window.addEventListener(t, onGesture, true);
    });
  }

  function loadingBar() {
    var fill = $('loading-fill'), text = $('loading-text');
    var totalDeps = 0;
    return {
      setStatus: function (s) {
        if (s === undefined || s === null) return;
        // Emscripten reports downloads as 'Downloading data... (loaded/total)'.
        var m = /\(([0-9.]+)\/([0-9.]+)\)/.exec(s);
        if (m && Number(m[2]) > 0) {
          fill.style.width = Math.min(100, 100 * Number(m[1]) / Number(m[2])).toFixed(1) + '%';
          text.textContent = 'Loading ' + (Number(m[1]) / 1048576).toFixed(1) + ' of ' +
                             (Number(m[2]) / 1048576).toFixed(1) + ' MB';
        } else if (s === '') {
          fill.style.width = '100%';
          text.textContent = 'Starting…';
        } else {
          text.textContent = s;
        }
      },
      monitorRunDependencies: function (left) {
        totalDeps = Math.max(totalDeps, left);
        if (left === 0) text.textContent = 'Starting…';
      }
    };
  }

  // --- start ---
  var parsed = queryToArguments(window.location.search);
  if (parsed.refused.length) {
    var why = 'Some of the address\'s options were not used:\n' + parsed.refused.join('\n');
    console.warn(why);
    showNotice(why);
  }
  if (!hasWebGL2()) {
    showMessage('This browser cannot show Blastara',
                'It needs WebGL 2 (OpenGL ES 3.0), which this browser does not offer or has turned off.\n' +
                'Try a recent Chrome, Firefox, Edge or Safari (15 or later) and check that hardware ' +
                'acceleration is enabled in its settings.');
    return;
  }
  capPixelRatio();
  unlockOnFirstGesture();
  canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });
  canvas.addEventListener('webglcontextlost', function (e) {
    e.preventDefault();
    showMessage('The graphics stopped', 'The browser took the graphics away from the game. Reload the page to play on.');
  });

  var bar = loadingBar();
  // Every scene the game enters, with the page's clock (milliseconds since navigation); the
  // game calls this as it loads a scene.
  var scenes = [];
  window.blastaraScenes = scenes;
  window.Module = {
    canvas: canvas,
    arguments: parsed.args,
    print: function (t) { console.log(t); },
    printErr: function (t) { console.warn(t); },
    setStatus: bar.setStatus,
    monitorRunDependencies: bar.monitorRunDependencies,
    blastaraSceneLoaded: function (name) {
      scenes.push({ name: String(name), t: performance.now() });
      $('loading').classList.add('hidden');
      canvas.focus();
    },
    onAbort: function (what) {
      showMessage('The game stopped', String(what === undefined ? '' : what) +
                  '\nReload the page to start again.');
    }
  };
  window.addEventListener('error', function (e) {
    if (scenes.length === 0) showMessage('The game could not start', String(e.message || e));
  });

  var script = document.createElement('script');
  script.src = 'blastara.js';
  script.async = true;
  script.onerror = function () {
    showMessage('The game could not be loaded', 'blastara.js did not download. Check the connection and reload.');
  };
  document.body.appendChild(script);
})();
