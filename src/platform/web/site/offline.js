// SPDX-License-Identifier: GPL-2.0-or-later
// Offline play and installing: once the page has loaded, the service worker
// keeps the site's files, so that later visits play without the network.
// Served over http(s) only (a page opened from disk has no service worker);
// where the browser refuses one (a private window, a host's sandbox) the game
// simply plays online.
'use strict';

if ('serviceWorker' in navigator && /^https?:$/.test(location.protocol)) {
  window.addEventListener('load', () => {
    navigator.serviceWorker.register('service-worker.js').catch((e) => {
      console.info('Kavrek: no offline play here:', e.message);
    });
  });
}
