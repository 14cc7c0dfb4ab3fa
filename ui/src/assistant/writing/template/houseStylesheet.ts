// The house stylesheet of pages written on the "zelt-document" template: the
// palette in light and dark (the system's choice unless the page's html says
// data-theme), the fonts, and the page vocabulary the model is taught in
// write_workspace_file's description. Pages are opened outside Zelt too, so
// everything is in the page: no fonts or files are loaded.

export const PALETTE_LIGHT: Readonly<Record<string, string>> = {
  "--bg": "#fbfbfb",
  "--fig-bg": "#fbfbfb",
  "--fg": "#232323",
  "--fig-fg": "#232323",
  "--fg2": "#545452",
  "--fg3": "#707070",
  "--rule": "#dfdfde",
  "--rule-soft": "#ececeb",
  "--panel": "#f5f5f5",
  "--panel-2": "#ededed",
  "--fig-fg2": "#696967",
  "--fig-grid": "#e3e3e2",
  "--c0": "#3a6ea8",
  "--Lbulk": "#3a6ea8",
  "--c1": "#b07a1e",
  "--c2": "#3f8f5f",
  "--Lpos": "#3f8f5f",
  "--c3": "#c24438",
  "--Lneg": "#c24438",
  "--cgrey": "#858585",
  "--Lsock": "#858585",
  "--Lbg": "#d9d9d7",
};

export const PALETTE_DARK: Readonly<Record<string, string>> = {
  "--bg": "#262522",
  "--fig-bg": "#262522",
  "--fg": "#e6e2db",
  "--fig-fg": "#e6e2db",
  "--fg2": "#a8a39a",
  "--fg3": "#99948b",
  "--rule": "#3a3833",
  "--rule-soft": "#302e2a",
  "--panel": "#2d2b28",
  "--panel-2": "#33312d",
  "--fig-fg2": "#a8a39a",
  "--fig-grid": "#3f3d38",
  "--c0": "#7ea6d6",
  "--Lbulk": "#7ea6d6",
  "--c1": "#d4a24c",
  "--c2": "#6fb98a",
  "--Lpos": "#6fb98a",
  "--c3": "#e07a6c",
  "--Lneg": "#e07a6c",
  "--cgrey": "#9a958c",
  "--Lsock": "#9a958c",
  "--Lbg": "#4a4741",
};

const declarations = (palette: Readonly<Record<string, string>>) =>
  Object.entries(palette)
    .map(([name, value]) => `${name}:${value};`)
    .join("");

const RULES = `
:root{${declarations(PALETTE_LIGHT)}--radius:8px;--sans:"Geist",system-ui,-apple-system,"Segoe UI",Roboto,"Helvetica Neue",Arial,sans-serif;--mono:"Geist Mono",ui-monospace,SFMono-Regular,Menlo,Consolas,"DejaVu Sans Mono",monospace;color-scheme:light}
@media (prefers-color-scheme:dark){:root:not([data-theme="light"]){${declarations(PALETTE_DARK)}color-scheme:dark}}
:root[data-theme="dark"]{${declarations(PALETTE_DARK)}color-scheme:dark}
*{box-sizing:border-box}
html{background:var(--bg);color:var(--fg);font:16px/1.6 var(--sans);-webkit-text-size-adjust:100%}
body{margin:0;background:var(--bg);color:var(--fg)}
.page{max-width:880px;margin:0 auto;padding:48px 28px 96px}
h1,h2,h3,h4{line-height:1.25;font-weight:600;color:var(--fg)}
h1{font-size:2rem;margin:.2em 0 .3em;letter-spacing:-.01em}
h2{font-size:1.35rem;margin:2.2em 0 .7em;padding-bottom:.35em;border-bottom:1px solid var(--rule)}
h3{font-size:1.1rem;margin:1.6em 0 .5em}
h4{font-size:.95rem;margin:0 0 .4em}
p{margin:.7em 0}
a{color:var(--c0);text-decoration:none}
a:hover{text-decoration:underline}
strong{font-weight:600}
hr{border:0;border-top:1px solid var(--rule);margin:2em 0}
code,kbd,.mono{font-family:var(--mono);font-size:.88em}
code{background:var(--panel);border:1px solid var(--rule-soft);border-radius:4px;padding:.05em .35em}
pre{font-family:var(--mono);font-size:.85em;background:var(--panel);border:1px solid var(--rule);border-radius:var(--radius);padding:12px 14px;overflow-x:auto;line-height:1.5}
pre code{background:none;border:0;padding:0}
.mono{font-variant-numeric:tabular-nums;white-space:nowrap}
header.head{margin-bottom:2em;padding-bottom:1.2em;border-bottom:1px solid var(--rule)}
.head .meta{margin:0;font-size:.78rem;letter-spacing:.08em;text-transform:uppercase;color:var(--fg3)}
.head .byline{margin:.2em 0 0;color:var(--fg2);font-size:.95rem}
.lead{font-size:1.12rem;color:var(--fg2)}
.muted{color:var(--fg2)}
.dim{color:var(--fg3)}
.src,.where{font-size:.85rem;color:var(--fg3)}
.where{margin-top:-.3em}
.caveat{margin:1.4em 0;padding:12px 16px;background:var(--panel);border:1px solid var(--rule);border-radius:var(--radius);font-size:.92rem;color:var(--fg2)}
.tag{display:inline-block;margin:0 .3em .15em 0;padding:0 .5em;border-radius:999px;border:1px solid currentColor;font-size:.72rem;line-height:1.6;letter-spacing:.04em;text-transform:uppercase;vertical-align:.1em;white-space:nowrap}
.tag.doc{color:var(--c0)}
.tag.inf{color:var(--c1)}
.tag.open{color:var(--c3)}
nav{margin:1.5em 0 2em;padding:12px 18px;border-left:2px solid var(--rule)}
nav ol{margin:0;padding-left:1.3em;columns:2;column-gap:32px}
nav li{margin:.15em 0;break-inside:avoid}
section{scroll-margin-top:24px}
h2 .n{display:inline-block;min-width:2.2em;margin-right:.3em;font-family:var(--mono);font-size:.8em;font-weight:500;color:var(--fg3)}
p.a,ul.a{max-width:68ch}
ul.a{padding-left:1.2em}
ul.a li{margin:.3em 0}
.callout{margin:1.4em 0;padding:12px 16px;border:1px solid var(--rule);border-left:3px solid var(--cgrey);border-radius:var(--radius);background:var(--panel)}
.callout>:last-child{margin-bottom:0}
.callout.note{border-left-color:var(--c0)}
.callout.warn{border-left-color:var(--c1)}
.callout.ok{border-left-color:var(--c2)}
.callout.danger{border-left-color:var(--c3)}
.callout.note h4{color:var(--c0)}
.callout.warn h4{color:var(--c1)}
.callout.ok h4{color:var(--c2)}
.callout.danger h4{color:var(--c3)}
.two-col{display:grid;grid-template-columns:1fr 1fr;gap:24px;margin:1.2em 0}
.two-col .col>:first-child{margin-top:0}
.tw{margin:1.4em 0;overflow-x:auto;border:1px solid var(--rule);border-radius:var(--radius)}
table.t{width:100%;border-collapse:collapse;font-size:.92rem}
table.t th,table.t td{padding:7px 12px;text-align:left;vertical-align:top;border-bottom:1px solid var(--rule-soft)}
table.t th{background:var(--panel);font-weight:600;color:var(--fg2);border-bottom:1px solid var(--rule)}
table.t tr:last-child td{border-bottom:0}
table.t td.v,table.t td.mono{font-family:var(--mono);font-variant-numeric:tabular-nums}
figure{margin:1.8em 0}
figure.fig-wide{margin:2em -12px}
.plot{background:var(--fig-bg);color:var(--fig-fg);border:1px solid var(--rule);border-radius:var(--radius);padding:10px}
.plot svg{display:block;width:100%;height:auto;overflow:hidden}
figcaption{margin-top:.6em;font-size:.85rem;color:var(--fg2)}
svg text{font-family:var(--sans);fill:var(--fig-fg)}
svg .spine{stroke:var(--fig-fg2);stroke-width:1;fill:none}
svg .guide{stroke:var(--fig-grid);stroke-width:1;fill:none}
svg .prof{stroke:var(--c0);stroke-width:2;fill:none}
svg .dtc{stroke:var(--c3);stroke-width:1.5;stroke-dasharray:4 3;fill:none}
svg .ticktxt{font-size:11px;fill:var(--fig-fg2)}
svg .axtxt{font-size:12px;fill:var(--fig-fg)}
svg .antxt{font-size:11px;fill:var(--fig-fg2);font-style:italic}
svg .A{stroke:var(--c0);fill:none;stroke-width:2}
svg .B{stroke:var(--c1);fill:none;stroke-width:2}
svg .box,svg .bx{fill:var(--panel);stroke:var(--fig-fg2);stroke-width:1}
svg .bxs{fill:var(--panel-2);stroke:var(--fig-fg2);stroke-width:1}
svg .bxt{font-size:12px;fill:var(--fig-fg)}
svg .arw{stroke:var(--fig-fg2);stroke-width:1.5;fill:none}
svg .to{fill:var(--fig-fg2)}
svg .v{font-family:var(--mono);font-size:11px;fill:var(--fig-fg)}
svg .fBulk{fill:var(--Lbulk)}
svg .fNeg{fill:var(--Lneg)}
svg .fPos{fill:var(--Lpos)}
svg .fSock{fill:var(--Lsock)}
.fBulk{color:var(--Lbulk)}
.fNeg{color:var(--Lneg)}
.fPos{color:var(--Lpos)}
.fSock{color:var(--Lsock)}
.A{color:var(--c0)}
.B{color:var(--c1)}
.box{margin:1.2em 0;padding:12px 16px;border:1px solid var(--rule);border-radius:var(--radius)}
.equation{margin:1.2em 0;padding:10px 0;text-align:center;overflow-x:auto}
.solve{margin:1.2em 0;padding:12px 16px;background:var(--panel);border-radius:var(--radius)}
.reply{margin:1.4em 0;padding:14px 18px;border:1px dashed var(--rule);border-radius:var(--radius);background:var(--bg);white-space:pre-wrap}
.key,.knobs{display:flex;flex-wrap:wrap;align-items:center;gap:8px 12px;margin:.8em 0;font-size:.9rem}
.knobs label{display:inline-flex;align-items:center;gap:8px;color:var(--fg2)}
.knobs input[type="range"]{accent-color:var(--c0)}
.btn{font:inherit;font-size:.85rem;padding:4px 12px;border:1px solid var(--rule);border-radius:6px;background:var(--panel);color:var(--fg);cursor:pointer}
.btn:hover{background:var(--panel-2)}
.btn[aria-pressed="true"],.btn.on{border-color:var(--c0);color:var(--c0)}
@media (max-width:640px){.page{padding:28px 18px 64px}.two-col{grid-template-columns:1fr}nav ol{columns:1}figure.fig-wide{margin:1.6em 0}}
@media (prefers-reduced-motion:reduce){*{animation:none!important;transition:none!important}}
@media print{.page{max-width:none;padding:0}.key,.knobs{display:none}}
`.trim();

export const HOUSE_STYLESHEET: string = RULES;
