// Runs the data script of a mistie dashboard page in a fresh script
// context and prints what it defined, as JSON:
//   node dashboard_data.js PAGE.html
// Exits 1 when the script does not parse or defines no labels/misties.
'use strict';
const fs = require('fs');
const vm = require('vm');

const page = fs.readFileSync(process.argv[2], 'utf8');
const start = page.lastIndexOf('<script>\n');
const stop = page.lastIndexOf('</script>');
if (start < 0 || stop < start) {
  console.error('no data script in the page');
  process.exit(1);
}
const ctx = {};
try {
  vm.runInNewContext(page.substring(start + 9, stop) +
      '\n;this.labels = labels; this.misties = misties;', ctx);
} catch (e) {
  console.error('the data script fails: ' + e.message);
  process.exit(1);
}
process.stdout.write(JSON.stringify({ labels: ctx.labels, misties: ctx.misties }));
