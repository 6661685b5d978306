// The plain-text program built by emscripten and run by node gives byte for
// byte what the native program gives: the screen's text on standard output,
// the exit status, and the printer's bytes in the file SPIRALDO_PRINTER names,
// for whole runs and for every session of the soak.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, readFileSync, readdirSync, mkdirSync, writeFileSync } from "node:fs";
import path from "node:path";
import { test } from "node:test";

import { inParallel, runNative, runUnderNode, soakSessionWriter, temporaryFolder } from "./programs.js";

const typical = "1\n100\n220\n0\n12\n\n";

function printed(file) {
  return existsSync(file) ? readFileSync(file) : null;
}

// One session through both programs, each with a printer file of its own
// (made beforehand when `before` says so); what differs is said.
async function compare(folder, name, { input, args = [], printer = "file", before = "" }) {
  const printers = {};
  for (const side of ["native", "node"]) {
    if (printer === "file") {
      printers[side] = path.join(folder, `${name}.${side}.txt`);
      if (before) writeFileSync(printers[side], before, "latin1");
    } else {
      printers[side] = printer(folder, side);
    }
  }
  const [native, node] = await Promise.all([
    runNative(args, input, { SPIRALDO_PRINTER: printers.native }),
    runUnderNode(args, input, { SPIRALDO_PRINTER: printers.node }),
  ]);
  const differences = [];
  if (native.status !== node.status) differences.push(`status ${native.status} native, ${node.status} under node`);
  if (!native.output.equals(node.output)) differences.push("standard output differs");
  if (native.error !== node.error) differences.push(`standard error: ${JSON.stringify(native.error)} native, ${JSON.stringify(node.error)} under node`);
  if (printer === "file") {
    const a = printed(printers.native);
    const b = printed(printers.node);
    if ((a === null) !== (b === null) || (a && !a.equals(b))) differences.push("the printer's bytes differ");
  }
  return { native, node, differences };
}

const wholeRuns = [
  { name: "typical run on the screen", input: typical + "\n\n\n3\n" },
  { name: "two reports printed to one file", input: typical + "\nS\n" + typical + "\ns\n3\n", before: "earlier\r\n" },
  { name: "three-phase from the windings", input: "2\n0\n0\n0\n380\n0\n24\n2\n0\n\n\n\n3\n" },
  { name: "refused rating, warning pause and re-entry", input: "1\n1\n3000\n100\n220\n0\n12\n\n\n\n\n3\n" },
  { name: "answers not of the kind asked", input: "1\nabc\n1E40\n1,5\n100\n220V\n220\n0\n12\n\n0.5\n\n\n\n3\n" },
  { name: "a first tap below 6 and a refused confirmation", input: "1\n100\n5\n220\n1000\nN\n230\n0\n12\n1\n0\n\n\n\n3\n" },
  { name: "the break key at a question", input: "1\n100\n22\x030\n" },
  { name: "the input ending in the middle of a run", input: "1\n100\n220\n0\n1" },
  { name: "editing keys in an answer", input: "1\n10\b0\x7f0\n220\n0\n12\n\n\n\n\n3\n" },
  { name: "a fault of the printer, then the taps again", input: typical + "\nS\n220\n0\n12\n\n\n\n\n3\n",
    printer: (folder, side) => path.join(folder, side, "no/such/lp") },
  { name: "a full printer", input: typical + "\nS\n220\n0\n12\n\n\n\n\n3\n", printer: () => "/dev/full" },
  { name: "a folder as the printer", input: typical + "\nS\n220\n0\n12\n\n\n\n\n3\n", printer: (folder) => folder },
  { name: "--version", args: ["--version"], input: "" },
  { name: "--help", args: ["--help"], input: "" },
  { name: "a wrong argument", args: ["--colour"], input: "" },
];

test("whole plain-text runs give the same bytes under node as natively", async (t) => {
  const folder = temporaryFolder(t, "whole-runs");
  for (const run of wholeRuns) {
    await t.test(run.name, async () => {
      const { native, differences } = await compare(folder, run.name.replace(/\W+/g, "-"), run);
      assert.deepEqual(differences, []);
      // A comparison says little if the native run did not get where it meant to.
      assert.ok(native.output.length > 0 || native.error.length > 0);
    });
  }
  // The runs that print reached the printer.
  const file = path.join(folder, "two-reports-printed-to-one-file.node.txt");
  assert.match(readFileSync(file, "latin1"), /^earlier\r\n[\s\S]*AREA FINESTRA LAMIERINO[\s\S]*AREA FINESTRA LAMIERINO/);
});

test("every soak session gives the same bytes under node as natively", async (t) => {
  const folder = temporaryFolder(t, "soak");
  const sessions = path.join(folder, "sessions");
  mkdirSync(sessions);
  execFileSync(soakSessionWriter, [sessions]);
  const files = readdirSync(sessions).sort();
  assert.equal(files.length, 4800);
  const failures = [];
  let reports = 0;
  await inParallel(files, 8, async (file) => {
    const input = readFileSync(path.join(sessions, file), "latin1");
    const name = file.replace(/\.keys$/, "");
    const { native, differences } = await compare(folder, name, { input });
    if (native.output.includes("AREA FINESTRA LAMIERINO")) ++reports;
    if (differences.length > 0) failures.push(`seed ${name}: ${differences.join("; ")}`);
  });
  assert.deepEqual(failures.slice(0, 10), []);
  // The sessions got through to reports, or the comparison says little.
  assert.ok(reports > 1000, `only ${reports} sessions reached a report`);
});
