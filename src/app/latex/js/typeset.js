// Entry of the typesetter bundle: TeX in, self-contained SVG out, synchronously.
// Runs inside QJSEngine, so it must not touch timers, the DOM or the file system.
import {mathjax} from 'mathjax-full/js/mathjax.js';
import {TeX} from 'mathjax-full/js/input/tex.js';
import {SVG} from 'mathjax-full/js/output/svg.js';
import {liteAdaptor} from 'mathjax-full/js/adaptors/liteAdaptor.js';
import {RegisterHTMLHandler} from 'mathjax-full/js/handlers/html.js';
import 'mathjax-full/js/input/tex/base/BaseConfiguration.js';
import 'mathjax-full/js/input/tex/ams/AmsConfiguration.js';
import 'mathjax-full/js/input/tex/amscd/AmsCdConfiguration.js';
import 'mathjax-full/js/input/tex/boldsymbol/BoldsymbolConfiguration.js';
import 'mathjax-full/js/input/tex/braket/BraketConfiguration.js';
import 'mathjax-full/js/input/tex/cancel/CancelConfiguration.js';
import 'mathjax-full/js/input/tex/cases/CasesConfiguration.js';
import 'mathjax-full/js/input/tex/centernot/CenternotConfiguration.js';
import 'mathjax-full/js/input/tex/color/ColorConfiguration.js';
import 'mathjax-full/js/input/tex/enclose/EncloseConfiguration.js';
import 'mathjax-full/js/input/tex/extpfeil/ExtpfeilConfiguration.js';
import 'mathjax-full/js/input/tex/gensymb/GensymbConfiguration.js';
import 'mathjax-full/js/input/tex/mathtools/MathtoolsConfiguration.js';
import 'mathjax-full/js/input/tex/mhchem/MhchemConfiguration.js';
import 'mathjax-full/js/input/tex/newcommand/NewcommandConfiguration.js';
import 'mathjax-full/js/input/tex/textcomp/TextcompConfiguration.js';
import 'mathjax-full/js/input/tex/textmacros/TextMacrosConfiguration.js';
import 'mathjax-full/js/input/tex/upgreek/UpgreekConfiguration.js';
import 'mathjax-full/js/input/tex/unicode/UnicodeConfiguration.js';

// No noerrors/noundefined: a formula with a mistake must fail so the card shows its source.
// No autoload/require: nothing can be loaded later inside the engine.
var packages = ['base', 'ams', 'amscd', 'boldsymbol', 'braket', 'cancel', 'cases', 'centernot',
  'color', 'enclose', 'extpfeil', 'gensymb', 'mathtools', 'mhchem', 'newcommand', 'textcomp',
  'textmacros', 'upgreek', 'unicode'];

var adaptor = liteAdaptor();
RegisterHTMLHandler(adaptor);

function newDocument() {
  var tex = new TeX({
    packages: packages,
    formatError: function (jax, error) { throw error; }
  });
  // Without a font cache every glyph is an inline <path>, which QSvgRenderer can draw
  // (it has no support for <use> referring to shared <defs> across documents).
  var svg = new SVG({fontCache: 'none'});
  return mathjax.document('', {InputJax: tex, OutputJax: svg});
}

var doc = newDocument();
var DEFINES = /\\(?:(?:re)?new|provide)command|\\def|\\let|\\(?:re)?newenvironment|\\Declare|\\newtagform/;

function hasMerror(node) {
  if (adaptor.kind(node) === '#text') return false;
  if (adaptor.getAttribute(node, 'data-mml-node') === 'merror') return true;
  var children = adaptor.childNodes(node);
  for (var i = 0; i < children.length; i++) {
    if (hasMerror(children[i])) return true;
  }
  return false;
}

// Returns {svg} or {error}. Errors never escape: the caller falls back to the source text.
export function typeset(source, display) {
  try {
    var node = doc.convert(source, {display: display, em: 16, ex: 8, containerWidth: 1280});
    // Definitions would otherwise leak from one formula into the next and make results
    // depend on typesetting order; a fresh document costs a few milliseconds.
    if (DEFINES.test(source)) {
      doc = newDocument();
    }
    if (hasMerror(node)) {
      return {error: 'formula contains an error node'};
    }
    return {svg: adaptor.innerHTML(node)};
  } catch (e) {
    doc = newDocument();
    return {error: String(e && e.message !== undefined ? e.message : e)};
  }
}
