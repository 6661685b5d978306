// Debian's chromium, headless, driven through the DevTools protocol by
// puppeteer-core: nothing is downloaded, the browser is the one installed.
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { pathToFileURL } from "node:url";
import puppeteer from "puppeteer-core";

import { pageFile } from "./programs.js";

export const chromium = process.env.SPIRALDO_CHROMIUM || "/usr/bin/chromium";
export const pageUrl = pathToFileURL(pageFile).href;

// A browser of the test's own, with an empty profile, closed with the test.
export async function startBrowser(t) {
  const profile = mkdtempSync(path.join(tmpdir(), "spiraldo-chromium-"));
  const args = [
    "--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync", `--user-data-dir=${profile}`,
  ];
  // Chromium's sandbox refuses to run as root.
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args, pipe: true });
  t.after(async () => {
    await browser.close();
    rmSync(profile, { recursive: true, force: true });
  });
  return browser;
}

// The page opened from file://, once the program waits at the menu.
export async function openPage(browser, viewport = { width: 1366, height: 768 }) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  const errors = [];
  const requests = [];
  page.on("request", (request) => requests.push(request.url()));
  page.on("pageerror", (error) => errors.push(error.message));
  page.on("console", (message) => { if (message.type() === "error") errors.push(message.text()); });
  await page.goto(pageUrl);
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
