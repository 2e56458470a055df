// Reads a batch of VKP patches with @sie-js/vkp and prints, for each, one line of JSON:
// the byte map it reads (every write: line, address, old bytes or null, new bytes), the
// lines that write bytes an earlier line wrote, and its errors and warnings.
//
//   node ReadWithPeer.mjs BATCH
//
// BATCH holds the patches one after the other, each as its length in decimal, a line feed,
// and its bytes.
import fs from 'node:fs';
import { vkpNormalize, vkpParse } from '@sie-js/vkp';

// Addresses past this are shown as "far": the parser's numbers are no longer exact there.
const FAR = 2 ** 52;

function address(value) {
    return Number.isSafeInteger(value) && Math.abs(value) <= FAR ? value : 'far';
}

// Every line that writes a byte an earlier line wrote: its line, the first such address and
// the line that wrote it last before.
function overlaps(writes) {
    if (writes.some((w) => address(w.addr) === 'far'))
        return null;
    const writer = new Map();
    const found = [];
    for (const w of writes) {
        let hit = null;
        for (let k = 0; k < w.new.length; k++) {
            const at = w.addr + k;
            if (hit === null && writer.has(at))
                hit = [w.loc.line, at, writer.get(at)];
            writer.set(at, w.loc.line);
        }
        if (hit)
            found.push(hit);
    }
    return found;
}

function read(bytes) {
    const text = vkpNormalize(bytes);
    const vkp = vkpParse(text);
    // An error found at the end of the text is placed on line 1, column 1: give it its line.
    const lineOf = (e) =>
        e.loc.line === 1 && e.loc.column === 1 && e.message.startsWith('Empty patch data record')
            ? text.split('\n').length
            : e.loc.line;
    return {
        valid: vkp.valid,
        writes: vkp.writes.map((w) => [
            w.loc.line,
            address(w.addr),
            w.old ? w.old.toString('hex').toUpperCase() : null,
            w.new.toString('hex').toUpperCase(),
        ]),
        overlaps: overlaps(vkp.writes),
        errors: vkp.errors.map((e) => [lineOf(e), e.message]),
        warnings: vkp.warnings.map((e) => [e.loc.line, e.message]),
    };
}

const batch = fs.readFileSync(process.argv[2]);
const out = [];
for (let at = 0; at < batch.length;) {
    const newline = batch.indexOf(0x0a, at);
    const length = Number(batch.subarray(at, newline).toString('latin1'));
    const start = newline + 1;
    out.push(JSON.stringify(read(batch.subarray(start, start + length))));
    at = start + length;
}
fs.writeFileSync(1, out.join('\n') + '\n');
