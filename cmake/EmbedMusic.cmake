# cmake -DMUSIC=Tarnwick.ogg -DTEMPLATE=EmbeddedMusic.cpp.in -DOUTPUT=EmbeddedMusic.cpp -P EmbedMusic.cmake
# Writes the source that assembles the music into the program. The music's
# hash goes into it: a compiler cache sees only the source, never the file
# the assembler includes, and would hand back an object with the old music.
file(SHA256 ${MUSIC} EMBEDDED_MUSIC_SHA256)
set(EMBEDDED_MUSIC_FILE ${MUSIC})
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
