#pragma once
// The two scripts the export evaluates in its page: the typesetting state
// (remembered in the page's `__zeltMath`) and the measurement of block bottoms.
#include <string_view>

namespace zelt::pdf_export {

// "done" without MathJax or once typesetting settled (either way), "pending"
// while it runs, "loading" while MathJax has neither promise yet.
inline constexpr std::string_view kReadinessScript =
    "(function(){var M=window.MathJax;if(!M||window.__zeltMath==='done')return 'done';if(!window.__zeltMath){"
    "var p=M.startup&&M.startup.promise;if(p&&typeof p.then==='function'){window.__zeltMath='pending';"
    "p.then(function(){window.__zeltMath='done';},function(){window.__zeltMath='done';});}"
    "else if(typeof M.typesetPromise==='function'){window.__zeltMath='pending';"
    "M.typesetPromise().then(function(){window.__zeltMath='done';},function(){window.__zeltMath='done';});}"
    "else{return 'loading';}}return window.__zeltMath;})()";

// The page's Layout as JSON: its height and every block's bottom in page
// coordinates, in document order. The height is the whole document's, as tall
// as the printed page: the body's leaves out its margins, and every cut would
// then drift down the page by up to their height.
inline constexpr std::string_view kMeasuringScript =
    "(function(){var s='p,li,h1,h2,h3,h4,h5,h6,blockquote,pre,table,hr,img,.katex-display,"
    "mjx-container[display],figure,.equation';var e=document.body.querySelectorAll(s);var y=[];"
    "for(var i=0;i<e.length;i++){var r=e[i].getBoundingClientRect();y.push(r.bottom+window.scrollY);}"
    "return JSON.stringify({h:document.documentElement.scrollHeight,b:y});})()";

}  // namespace zelt::pdf_export
