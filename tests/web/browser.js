// Debian's chromium, headless, driven through the DevTools protocol by
// puppeteer-core: nothing is downloaded, the browser is the one installed.
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import path from "node:path";
import { pathToFileURL } from "node:url";
import puppeteer from "puppeteer-core";

import { fileFormPage, webBuild } from "./programs.js";

export const chromium = process.env.SPIRALDO_CHROMIUM || "/usr/bin/chromium";
export const fileFormUrl = pathToFileURL(fileFormPage).href;

// The policy a host serves the page with: nothing but the page's own files,
// and the WebAssembly compiled from them.
export const strictPolicy = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'";

const types = {
  ".html": "text/html; charset=utf-8", ".css": "text/css", ".js": "text/javascript", ".wasm": "application/wasm",
  ".svg": "image/svg+xml", ".webmanifest": "application/manifest+json",
};

// The built page served as a static host serves it, on localhost, every
// answer with the strict policy. A test may start a server of its own, to
// stop it (the network cut); the others share one.
export async function startServer() {
  const server = createServer((request, response) => {
    const name = new URL(request.url, "http://localhost").pathname.replace(/\/$/, "/index.html");
    const file = path.join(webBuild, path.normalize(name));
    let body;
    try {
      if (!file.startsWith(webBuild + path.sep) || !(path.extname(file) in types)) throw new Error("not the page's");
      body = readFileSync(file);
    } catch {
      response.writeHead(404, { "Content-Security-Policy": strictPolicy }).end();
      return;
    }
    response.writeHead(200, {
      "Content-Type": types[path.extname(file)], "Content-Security-Policy": strictPolicy, "Cache-Control": "no-cache",
    }).end(body);
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  server.unref();
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    stop: () => new Promise((resolve) => { server.closeAllConnections(); server.close(resolve); }),
  };
}

let shared = null;
export async function pageUrl() {
  shared ??= startServer();
  return (await shared).url;
}

// A browser of the test's own, with an empty profile, closed with the test.
export async function startBrowser(t) {
  const profile = mkdtempSync(path.join(tmpdir(), "spiraldo-chromium-"));
  const args = [
    "--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync", `--user-data-dir=${profile}`,
  ];
  // Chromium's sandbox refuses to run as root.
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  // The page's service worker goes its own way: the tests watch the tabs only
  // (the browser loses track of new tabs while one attached worker restarts).
  const browser = await puppeteer.launch({
    executablePath: chromium, headless: true, args, pipe: true,
    targetFilter: (target) => target.type() !== "service_worker",
  });
  t.after(async () => {
    await browser.close();
    rmSync(profile, { recursive: true, force: true });
  });
  return browser;
}

// The page opened from the server (or from the given address), once the
// program waits at the menu. Errors are the page's, its console's, and any
// request that failed or was refused.
export async function openPage(browser, viewport = { width: 1366, height: 768 }, url = null) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  const errors = [];
  const requests = [];
  page.on("request", (request) => requests.push(request.url()));
  page.on("requestfailed", (request) => errors.push(`${request.url()}: ${request.failure()?.errorText}`));
  page.on("response", (response) => { if (response.status() >= 400) errors.push(`${response.url()}: ${response.status()}`); });
  page.on("pageerror", (error) => errors.push(error.message));
  page.on("console", (message) => { if (message.type() === "error") errors.push(message.text()); });
  await page.goto(url || await pageUrl());
  await waitForState(page, "waiting");
  return { page, errors, requests };
}

export function waitForState(page, state, timeout = 15000) {
  return page.waitForFunction((wanted) => document.body.dataset.state === wanted, { timeout }, state);
}

// The grid's rows as the page shows them.
export function gridRows(page) {
  return page.$eval("#screen", (screen) => screen.textContent.split("\n"));
}

// The grid's text as plain text mode writes a screen: rows with trailing
// blanks removed, the empty rows at the bottom left out.
export async function gridText(page) {
  const rows = (await gridRows(page)).map((row) => row.trimEnd());
  while (rows.length > 0 && rows[rows.length - 1] === "") rows.pop();
  return rows.map((row) => row + "\n").join("");
}

// Types an answer and Enter, then waits until the program waits again (or
// has ended).
export async function answer(page, text) {
  await page.keyboard.type(text);
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => document.body.dataset.state !== "working", { timeout: 15000 });
}
