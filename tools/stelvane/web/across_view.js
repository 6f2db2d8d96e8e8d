// draws the plots across specimens from SPECIMENS: each specimen's value beside the mean
// +- SD per head; then the root element says data-specimen-plots and data-specimen-drawn
(function(){
// the charting library reads a little HTML in its strings: names reach it as text
function esc(s){return String(s).replace(/&/g,'&amp;').replace(/</g,'&lt;').replace(/>/g,'&gt;');}
var drawn=[];
SPECIMENS.plots.forEach(function(p){
  var traces=[];
  p.heads.forEach(function(h){
    var x=h.y.map(function(){return esc(h.name);});
    traces.push({type:'scatter',mode:'markers',x:x,y:h.y,name:esc(h.name)+': specimens',
      text:h.specimen.map(function(i){return esc(SPECIMENS.names[+i]);}),hoverinfo:'text+y',
      marker:{size:8,opacity:0.75}});
    if(h.mean!==null)traces.push({type:'scatter',mode:'markers',x:[esc(h.name)],y:[h.mean],name:esc(h.name)+': mean \u00b1 SD',
      error_y:{type:'data',array:[h.sd],visible:true,width:12},marker:{symbol:'line-ew-open',size:28,color:'#222'}});
  });
  try{drawn.push(Plotly.newPlot(p.id,traces,{margin:{l:55,r:10,t:36,b:45},showlegend:false,
    title:{text:esc(p.title),x:0.01,xanchor:'left'},xaxis:{type:'category'}},{responsive:true,displaylogo:false}));}
  catch(e){svError(String(e));}
});
Promise.all(drawn).then(function(){
  var plots=document.querySelectorAll('.splot'),ok=0;
  plots.forEach(function(p){if(p.querySelector('.main-svg'))++ok;});
  document.documentElement.setAttribute('data-specimen-plots',String(plots.length));
  document.documentElement.setAttribute('data-specimen-drawn',String(ok));},function(e){svError(String(e));});
})();
