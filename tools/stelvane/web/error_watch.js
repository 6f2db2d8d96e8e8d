// set first, before the charting library: every script error, logged or thrown, is kept in
// window.svErrors and the root element's data-errors
window.svErrors=[];
function svError(text){window.svErrors.push(text);
  document.documentElement.setAttribute('data-errors',window.svErrors.join(' | '));}
window.addEventListener('error',function(e){svError(String(e.message));});
window.addEventListener('unhandledrejection',function(e){svError(String(e.reason));});
(function(log){console.error=function(){svError(Array.prototype.join.call(arguments,' '));
  return log.apply(console,arguments);};})(console.error);
