// Bundles the typesetter for QJSEngine: node bundle.cjs <entry> <output>, run with the
// npm install directory as working directory.
'use strict';
const fs = require('fs');
const path = require('path');
const esbuild = require(require.resolve('esbuild', {paths: [process.cwd()]}));

const [entry, output] = process.argv.slice(2);
if (!entry || !output) {
  console.error('usage: node bundle.cjs <entry> <output>');
  process.exit(2);
}

// Qt's JS engine gets very slow when properties are added to an object that already
// serves as another object's prototype, and MathJax does that for every MathML node.
// Fill `defaults` before it becomes a prototype and make `setInherited` rebuild the two
// objects in front of it instead of mutating a prototype. Results stay identical.
const attributeRewrites = [
  [
    `this.defaults = Object.create(global);
        this.inherited = Object.create(this.defaults);
        this.attributes = Object.create(this.inherited);
        Object.assign(this.defaults, defaults);`,
    `this.defaults = Object.create(global);
        Object.assign(this.defaults, defaults);
        this.inherited = Object.create(this.defaults);
        this.attributes = Object.create(this.inherited);`,
  ],
  [
    `Attributes.prototype.setInherited = function (name, value) {
        this.inherited[name] = value;
    };`,
    `Attributes.prototype.setInherited = function (name, value) {
        var inherited = Object.assign(Object.create(this.defaults), this.inherited);
        inherited[name] = value;
        this.attributes = Object.assign(Object.create(inherited), this.attributes);
        this.inherited = inherited;
    };`,
  ],
];

const rewriteAttributes = {
  name: 'rewrite-attributes',
  setup(build) {
    build.onLoad({filter: /[\\/]core[\\/]MmlTree[\\/]Attributes\.js$/}, async (args) => {
      let source = await fs.promises.readFile(args.path, 'utf8');
      for (const [from, to] of attributeRewrites) {
        if (!source.includes(from)) {
          // A MathJax update changed the file: fail loudly rather than ship the slow path.
          throw new Error(`Attributes.js no longer contains the expected code:\n${from}`);
        }
        source = source.replace(from, to);
      }
      return {contents: source, loader: 'js'};
    });
  },
};

esbuild.build({
  entryPoints: [path.resolve(entry)],
  outfile: path.resolve(output),
  bundle: true,
  format: 'iife',
  globalName: 'LumidexMath',
  platform: 'neutral',
  mainFields: ['main'],
  target: 'es2017',
  minify: true,
  legalComments: 'none',
  nodePaths: [path.join(process.cwd(), 'node_modules')],
  plugins: [rewriteAttributes],
  logLevel: 'warning',
}).catch(() => process.exit(1));
