# krelo.html: page.html with page.js and the worker (emcc's output, the WebAssembly
# inlined) put into its script elements. cmake -DPAGE= -DSCRIPT= -DWORKER= -DVERSION= -DOUT= -P
file(READ ${PAGE} page)
file(READ ${SCRIPT} script)
file(READ ${WORKER} worker)
# Inside a script element these would end it, or change how it is read.
foreach(name script worker)
  string(TOLOWER "${${name}}" lower)
  foreach(bad "</script" "<!--" "<script")
    string(FIND "${lower}" "${bad}" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "${name} holds ${bad}, which cannot stand in a script element")
    endif()
  endforeach()
endforeach()
string(REPLACE "@KRELO_VERSION@" "${VERSION}" page "${page}")
string(REPLACE "@KRELO_PAGE_SCRIPT@" "${script}" page "${page}")
string(REPLACE "@KRELO_WORKER_SCRIPT@" "${worker}" page "${page}")
file(WRITE ${OUT} "${page}")
