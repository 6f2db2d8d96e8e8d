// draws every plot of the study page from STUDY. when done, the root element's data-plots
// says how many plots there are, data-drawn how many were drawn, and data-wide (only when
// any) which tables are wider than their place
(function(){
var drawn=[];
function fail(id,e){svError(String(e));var el=document.getElementById(id);if(!el)return;
  var p=document.createElement('p');p.className='note';p.textContent='This plot could not be drawn: '+String(e);el.appendChild(p);}
// the charting library reads a little HTML in every string it shows; names are text
function esc(s){return String(s).replace(/&/g,'&amp;').replace(/</g,'&lt;').replace(/>/g,'&gt;');}
function plot(id,traces,layout){
  layout=Object.assign({margin:{l:55,r:10,t:36,b:45}},layout);
  // titles on the left, clear of the tool bar on the right
  if(layout.title)layout.title=Object.assign({x:0.01,xanchor:'left'},layout.title);
  try{drawn.push(Plotly.newPlot(id,traces,layout,{responsive:true,displaylogo:false}).catch(function(e){fail(id,e);}));}
  catch(e){fail(id,e);}
}
var palette=['#1f77b4','#d62728','#2ca02c','#9467bd','#ff7f0e','#8c564b','#e377c2','#17becf'];
var colours={fbl:'FBL (mm)',pap:'PA proximal (\u00b0)',pad:'PA distal (\u00b0)'};
function ofHead(m,key,h){var out=[];m.head.forEach(function(x,i){if(x===h&&m[key][i]!==null)out.push(m[key][i]);});return out;}
function present(a){return a.filter(function(x){return x!==null;});}
// small multiples: a panel per series, in rows of `columns`, their x axes one scale
function panels(id,series,columns,xtitle){
  columns=Math.max(1,Math.min(columns,series.length));
  var rows=Math.max(1,Math.ceil(series.length/columns)),traces=[],notes=[];
  var layout={grid:{rows:rows,columns:columns,pattern:'independent',xgap:0.12,ygap:0.4},showlegend:false,
    margin:{l:50,r:10,t:44,b:45},height:110+170*rows};
  series.forEach(function(s,k){
    var n=k?String(k+1):'';
    traces.push({type:'histogram',x:s.values,xaxis:'x'+n,yaxis:'y'+n,name:esc(s.name),marker:{color:s.colour}});
    layout['xaxis'+n]={matches:k?'x':undefined,title:{text:Math.floor(k/columns)===rows-1?xtitle:''}};
    layout['yaxis'+n]={title:{text:k%columns===0?'fibres':''}};
    notes.push({text:esc(s.name)+(s.values.length?'':' (no values)'),xref:'x'+n+' domain',yref:'y'+n+' domain',
      x:0,y:1,xanchor:'left',yanchor:'bottom',showarrow:false,font:{size:12}});
  });
  layout.annotations=notes;
  document.getElementById(id).style.height=layout.height+'px';
  plot(id,traces,layout);
}
function drawMuscle(m,i){
  var v=m.view;
  var up=m.up==='z'?{x:0,y:0,z:1}:{x:0,y:1,z:0},eye=m.up==='z'?{x:1.4,y:1.4,z:0.8}:{x:1.4,y:0.8,z:1.4};
  // a colour value per point: the fibre's figure, repeated along it, null between fibres
  function perPoint(key){var c=[];v.fibre.forEach(function(f,k){var x=m[key][f];for(var j=0;j<v.size[k];++j)c.push(x);c.push(null);});return c;}
  var colour={fbl:perPoint('fbl'),pap:perPoint('pap'),pad:perPoint('pad')};
  var buttons=Object.keys(colours).map(function(k){return {label:'colour by '+colours[k],method:'restyle',
    args:[{'line.color':[colour[k]],'line.colorbar.title.text':colours[k]},[0]]};});
  // the attachment surfaces, grey and half seen through; a click on the legend hides one
  var surfaces=m.surfaces.map(function(s){return {type:'surface',x:s.x,y:s.y,z:s.z,name:esc(s.name),showlegend:true,
    showscale:false,opacity:0.35,colorscale:[[0,'#8a8a8a'],[1,'#8a8a8a']],hoverinfo:'name'};});
  // equal axes, the data's up direction up, the legend below the view where it covers nothing
  plot('view-'+i,[{type:'scatter3d',mode:'lines',x:v.x,y:v.y,z:v.z,connectgaps:false,hoverinfo:'none',name:'fibres',
      line:{width:4,color:colour.fbl,colorscale:'Viridis',showscale:true,colorbar:{title:{text:colours.fbl},len:0.8}}}].concat(surfaces),
    {margin:{l:0,r:0,t:44,b:10},legend:{orientation:'h',x:0,y:0,xanchor:'left',yanchor:'top'},
     scene:{aspectmode:'data',camera:{up:up,eye:eye,center:{x:-0.1*up.x,y:-0.1*up.y,z:-0.1*up.z}},xaxis:{title:{text:'x (mm)'}},yaxis:{title:{text:'y (mm)'}},zaxis:{title:{text:'z (mm)'}}},
     updatemenus:[{type:'buttons',direction:'right',x:0,y:1.0,xanchor:'left',yanchor:'bottom',pad:{b:6},buttons:buttons}]});
  panels('fbl-'+i,m.heads.map(function(h,k){return {name:h.name,values:ofHead(m,'fbl',h.head),colour:palette[k%8]};}),
    3,'FBL (mm)');
  var pa=[];
  m.heads.forEach(function(h,k){
    pa.push({name:h.name+', proximal PA',values:ofHead(m,'pap',h.head),colour:palette[k%8]});
    pa.push({name:h.name+', distal PA',values:ofHead(m,'pad',h.head),colour:palette[k%8]});});
  panels('pa-'+i,pa,2,'PA (\u00b0)');
}
// a browser keeps only a few WebGL views alive (the oldest is lost past 16): a study of
// more muscles than that draws each muscle's plots as its section comes near the screen,
// and gives them back once it is far away again, so the page also opens at once
var kEager=12,lazy=STUDY.muscles.length>kEager;
if(!lazy)STUDY.muscles.forEach(drawMuscle);
else{
  var shown=[];
  var watch=new IntersectionObserver(function(entries){entries.forEach(function(e){
    var i=Number(e.target.getAttribute('data-muscle'));
    if(e.isIntersecting&&!shown[i]){shown[i]=true;drawMuscle(STUDY.muscles[i],i);}
    else if(!e.isIntersecting&&shown[i]){shown[i]=false;
      ['view-','fbl-','pa-'].forEach(function(p){var el=document.getElementById(p+i);if(el)Plotly.purge(el);});}
  });},{rootMargin:'1500px 0px'});
  STUDY.muscles.forEach(function(m,i){var s=document.getElementById('muscle-'+i);
    if(s){s.setAttribute('data-muscle',String(i));watch.observe(s);}});
}
// across specimens: one category per file (its label), never merged by the muscles' names
// a long label is cut short under its plot (whole in the hover text and the tables)
var labels=STUDY.muscles.map(function(m){return esc(m.label);});
var ticks=STUDY.muscles.map(function(m){var l=m.label;return esc(l.length>24?l.slice(0,23)+'\u2026':l);});
var axis={type:'category',automargin:true,tickvals:labels,ticktext:ticks};
function box(key,title,id){
  plot(id,STUDY.muscles.map(function(m,i){return {type:'box',y:present(m[key]),x:present(m[key]).map(function(){return labels[i];}),
      name:labels[i],boxpoints:false,marker:{color:palette[i%8]}};}),
    {title:{text:title},showlegend:false,xaxis:axis});}
box('fbl','FBL (mm)','all-fbl');box('pap','PA proximal (\u00b0)','all-pap');box('pad','PA distal (\u00b0)','all-pad');
plot('all-pcsa',[{type:'bar',x:labels,y:STUDY.pcsa,name:'volume / mean FBL'},
                 {type:'bar',x:labels,y:STUDY.pcsaCos,name:'volume \u00b7 cos(mean PA) / mean FBL'}],
  {title:{text:'PCSA (mm\u00b2)'},barmode:'group',xaxis:axis,
   legend:{orientation:'h',x:0,y:-0.15,xanchor:'left',yanchor:'top'},margin:{l:55,r:10,t:36,b:20}});
// drawn: a plot holds the library's drawing, a 3-D view its WebGL canvas as well
Promise.all(drawn).then(function(){
  // drawn as they come into view: only the plots outside the muscles' sections are counted
  var plots=Array.prototype.filter.call(document.querySelectorAll('.plot,.view'),
    function(p){return !lazy||!p.closest('section.muscle');}),ok=0;
  plots.forEach(function(p){if(p.querySelector('.main-svg')&&(!p.classList.contains('view')||p.querySelector('canvas')))++ok;});
  var wide=[],root=document.documentElement;
  document.querySelectorAll('.scroll').forEach(function(s){if(s.scrollWidth>s.clientWidth+1)wide.push(s.firstElementChild.id);});
  if(root.scrollWidth>root.clientWidth+1)wide.push('page');
  if(wide.length)root.setAttribute('data-wide',wide.join(' '));
  if(lazy)root.setAttribute('data-lazy',String(STUDY.muscles.length));
  root.setAttribute('data-plots',String(plots.length));
  root.setAttribute('data-drawn',String(ok));},function(e){fail('',e);});
})();
