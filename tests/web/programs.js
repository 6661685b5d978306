// The built programs the browser build's tests run: the native one, the
// plain-text program under node and the page, and one way to run a program
// with its keys on standard input.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, "../..");

export const nativeProgram = process.env.SPIRALDO_NATIVE || path.join(root, "build/spiraldo");
export const webBuild = path.resolve(process.env.SPIRALDO_WEB_BUILD || path.join(root, "build-web"));
export const nodeProgram = path.join(webBuild, "node/spiraldo.js");
export const soakSessionWriter = path.join(path.dirname(nativeProgram), "tests/spiraldo_soak_sessions");
export const modelScreenTool = path.join(path.dirname(nativeProgram), "tests/spiraldo_model_screen");
export const fileFormPage = path.join(webBuild, "file/index.html");

// Runs the program (the native one, or node with the script) with the bytes
// as its standard input; resolves to its status, standard output and error.
export function runProgram(command, args, input, env = {}) {
  return new Promise((resolve, reject) => {
    const child = spawn(command, args, { env: { ...process.env, ...env }, stdio: ["pipe", "pipe", "pipe"] });
    const out = [];
    const err = [];
    child.stdout.on("data", (chunk) => out.push(chunk));
    child.stderr.on("data", (chunk) => err.push(chunk));
    child.on("error", reject);
    child.on("close", (status, signal) =>
      resolve({ status, signal, output: Buffer.concat(out), error: Buffer.concat(err).toString() }));
    child.stdin.on("error", () => {});  // a program that ends before reading all of it
    child.stdin.end(Buffer.from(input, "latin1"));
  });
}

export const runNative = (args, input, env) => runProgram(nativeProgram, args, input, env);
export const runUnderNode = (args, input, env) => runProgram(process.execPath, [nodeProgram, ...args], input, env);

// A folder of the test's own, removed with everything in it at the end.
export function temporaryFolder(t, name) {
  const folder = mkdtempSync(path.join(tmpdir(), `spiraldo-${name}-`));
  t.after(() => rmSync(folder, { recursive: true, force: true }));
  return folder;
}

// Runs the jobs, at most `width` at a time.
export async function inParallel(items, width, job) {
  let next = 0;
  const workers = Array.from({ length: Math.min(width, items.length) }, async () => {
    while (next < items.length) {
      const index = next++;
      await job(items[index], index);
    }
  });
  await Promise.all(workers);
}

// The screen model of the native engine once these keys are typed, as plain
// text mode takes them from standard input: the rows with trailing blanks
// removed, the empty rows at the bottom left out, as gridText gives the page's.
export async function modelScreen(keys) {
  const { status, output } = await runProgram(modelScreenTool, [], keys);
  assert.equal(status, 0);
  return output.toString("latin1");
}

// Waits until the check holds, or fails the test.
export async function eventually(what, check, timeout = 10000) {
  const end = Date.now() + timeout;
  for (;;) {
    if (await check()) return;
    if (Date.now() > end) assert.fail(`${what} did not come within ${timeout} ms`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

