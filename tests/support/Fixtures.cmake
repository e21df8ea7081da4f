# Real media made once per build with ffmpeg/libx264 into ${WD_FIXTURE_DIR}:
#   v704.h264 vcif.h264 v720.h264 v1080.h264  H.264 without B frames (AUD, SPS/PPS on every key frame, GOP 50)
#   v704_10s.h264 vcif_10s.h264               the same, 10 s long
#   vcif_40s.h264                             CIF, 40 s: every picture differs from every other
#   vqcif_40s.h264                            QCIF (176x144), 40 s: every picture differs from every other
#   vcode_40s.h264                            CIF, 40 s, with a band across its top sixth of ten stripes, red
#                                             or blue: the picture's number in binary, bit 0 at the left (red: 1)
#   v176.h264                                 176x128, 0.4 s
#   vbf.h264                                  704x576 with B frames
#   v422.h264                                 352x288 High 4:2:2 (v422.framemd5: converted to 4:2:0 with point sampling)
#   vsize.h264 = vsize1.h264 (352x288) then vsize2.h264 (704x576): the size changes midway
#   NAME.framemd5                             ffmpeg's per-frame MD5 of the yuv420p pictures
#   a.alaw a.mulaw a.s16le a.ima              440 Hz sine, 8,000 Hz mono, 4 s (a.ima: IMA ADPCM blocks of 256 bytes, from a_ima.wav)
#   a_40s.alaw                                the A-law sine, 40 s
#   a.alaw.ref a.mulaw.ref a.ima.ref          ffmpeg's own decoding of them to s16le
#   *_A.frm *_B.frm                           video and audio wrapped by mkframed in framing A or B
#   v176_5fps_B.frm                           v176.h264 alone at 5 pictures a second
#   vqcif_40s_B.frm                           vqcif_40s.h264 alone (a stream of about 24 KB a second)
#   v16m.h264 v16m_B.frm                      704x576 with noise at 16 Mbit/s, 3.4 s, a key frame every 10
#                                             pictures, alone in framing B: 1 MiB is about half a second
set(fx ${WD_FIXTURE_DIR})
file(MAKE_DIRECTORY ${fx})
find_program(WD_FFMPEG ffmpeg REQUIRED)
set(ff ${WD_FFMPEG} -nostdin -hide_banner -v error -y)
# The fast preset: tests decode these and compare with ffmpeg's own decoding,
# so the encoder's effort buys nothing but build time.
set(x264 -c:v libx264 -preset veryfast -threads 2 -g 50 -x264-params aud=1:repeat-headers=1 -f h264)
set(outputs)

function(wd_fixture_video name size seconds bframes)
  add_custom_command(OUTPUT ${fx}/${name}.h264
    COMMAND ${ff} -f lavfi -i testsrc2=size=${size}:rate=25 -t ${seconds} ${x264} -bf ${bframes} ${fx}/${name}.h264
    VERBATIM)
  set(outputs ${outputs} ${fx}/${name}.h264 PARENT_SCOPE)
endfunction()

function(wd_fixture_md5 name)
  add_custom_command(OUTPUT ${fx}/${name}.framemd5
    COMMAND ${ff} -f h264 -i ${fx}/${name}.h264 -f framemd5 -pix_fmt yuv420p ${fx}/${name}.framemd5
    DEPENDS ${fx}/${name}.h264 VERBATIM)
  set(outputs ${outputs} ${fx}/${name}.framemd5 PARENT_SCOPE)
endfunction()

wd_fixture_video(v704 704x576 4 0)
wd_fixture_video(vcif 352x288 4 0)
wd_fixture_video(v720 1280x720 6 0)
wd_fixture_video(v1080 1920x1080 0.4 0)
wd_fixture_video(v704_10s 704x576 10 0)
wd_fixture_video(vcif_10s 352x288 10 0)
wd_fixture_video(vcif_40s 352x288 40 0)
wd_fixture_video(vqcif_40s 176x144 40 0)
wd_fixture_video(v176 176x128 0.4 0)
wd_fixture_video(vbf 704x576 4 2)
wd_fixture_video(vsize1 352x288 2 0)
wd_fixture_video(vsize2 704x576 2 0)
# The band of vcode_40s: blue, then a red stripe for each bit set in the
# picture's number.
set(code_band "drawbox=x=0:y=0:w=352:h=48:color=blue:t=fill")
foreach(bit RANGE 9)
  math(EXPR x "${bit} * 352 / 10")
  math(EXPR next "(${bit} + 1) * 352 / 10")
  math(EXPR w "${next} - ${x}")
  math(EXPR mask "1 << ${bit}")
  string(APPEND code_band ",drawbox=x=${x}:y=0:w=${w}:h=48:color=red:t=fill:enable='gt(bitand(n\\,${mask})\\,0)'")
endforeach()
add_custom_command(OUTPUT ${fx}/vcode_40s.h264
  COMMAND ${ff} -f lavfi -i testsrc2=size=352x288:rate=25 -t 40 -vf ${code_band} ${x264} -bf 0 ${fx}/vcode_40s.h264
  VERBATIM)
list(APPEND outputs ${fx}/vcode_40s.h264)
foreach(name v704 v704_10s vcif_40s vqcif_40s vbf vsize1 vsize2)
  wd_fixture_md5(${name})
endforeach()
add_custom_command(OUTPUT ${fx}/v422.h264 ${fx}/v422.framemd5
  COMMAND ${ff} -f lavfi -i testsrc2=size=352x288:rate=25 -t 0.4 -pix_fmt yuv422p ${x264} -bf 0 ${fx}/v422.h264
  COMMAND ${ff} -f h264 -i ${fx}/v422.h264 -sws_flags neighbor -f framemd5 -pix_fmt yuv420p ${fx}/v422.framemd5
  VERBATIM)
list(APPEND outputs ${fx}/v422.h264 ${fx}/v422.framemd5)
add_custom_command(OUTPUT ${fx}/vsize.h264
  COMMAND ${ff} -f h264 -i concat:${fx}/vsize1.h264|${fx}/vsize2.h264 -c copy -f h264 ${fx}/vsize.h264
  DEPENDS ${fx}/vsize1.h264 ${fx}/vsize2.h264 VERBATIM)
list(APPEND outputs ${fx}/vsize.h264)

set(sine -f lavfi -i sine=frequency=440:sample_rate=8000 -t 4 -ac 1)
add_custom_command(OUTPUT ${fx}/a.alaw ${fx}/a.mulaw ${fx}/a.s16le ${fx}/a_ima.wav
  COMMAND ${ff} ${sine} -f alaw ${fx}/a.alaw
  COMMAND ${ff} ${sine} -f mulaw ${fx}/a.mulaw
  COMMAND ${ff} ${sine} -f s16le ${fx}/a.s16le
  COMMAND ${ff} ${sine} -c:a adpcm_ima_wav -block_size 256 -f wav ${fx}/a_ima.wav
  VERBATIM)
add_custom_command(OUTPUT ${fx}/a.ima ${fx}/a.alaw.ref ${fx}/a.mulaw.ref ${fx}/a.ima.ref
  COMMAND ${ff} -i ${fx}/a_ima.wav -map 0:a -c copy -f data ${fx}/a.ima
  COMMAND ${ff} -f alaw -ar 8000 -ac 1 -i ${fx}/a.alaw -f s16le ${fx}/a.alaw.ref
  COMMAND ${ff} -f mulaw -ar 8000 -ac 1 -i ${fx}/a.mulaw -f s16le ${fx}/a.mulaw.ref
  COMMAND ${ff} -i ${fx}/a_ima.wav -f s16le ${fx}/a.ima.ref
  DEPENDS ${fx}/a.alaw ${fx}/a.mulaw ${fx}/a_ima.wav VERBATIM)
list(APPEND outputs ${fx}/a.alaw ${fx}/a.mulaw ${fx}/a.s16le ${fx}/a_ima.wav
                    ${fx}/a.ima ${fx}/a.alaw.ref ${fx}/a.mulaw.ref ${fx}/a.ima.ref)
add_custom_command(OUTPUT ${fx}/a_40s.alaw
  COMMAND ${ff} -f lavfi -i sine=frequency=440:sample_rate=8000 -t 40 -ac 1 -f alaw ${fx}/a_40s.alaw
  VERBATIM)
list(APPEND outputs ${fx}/a_40s.alaw)

# name video audio type framing [extra mkframed arguments]
function(wd_fixture_framed name video audio type framing)
  add_custom_command(OUTPUT ${fx}/${name}
    COMMAND mkframed -f ${framing} -v ${fx}/${video} -a ${fx}/${audio} -t ${type} -o ${fx}/${name} ${ARGN}
    DEPENDS mkframed ${fx}/${video} ${fx}/${audio} VERBATIM)
  set(outputs ${outputs} ${fx}/${name} PARENT_SCOPE)
endfunction()
wd_fixture_framed(v704_alaw_A.frm v704.h264 a.alaw alaw A)
wd_fixture_framed(v704_alaw_B.frm v704.h264 a.alaw alaw B)
wd_fixture_framed(vcif_mulaw_B.frm vcif.h264 a.mulaw mulaw B)
wd_fixture_framed(vcif_ima_A.frm vcif.h264 a.ima ima A --crc)
wd_fixture_framed(v704_10s_alaw_B.frm v704_10s.h264 a.alaw alaw B)
wd_fixture_framed(vcif_10s_mulaw_B.frm vcif_10s.h264 a.mulaw mulaw B)
wd_fixture_framed(v176_B.frm v176.h264 a.mulaw mulaw B)
wd_fixture_framed(v720_alaw_B.frm v720.h264 a.alaw alaw B)
wd_fixture_framed(vcif_40s_alaw_B.frm vcif_40s.h264 a_40s.alaw alaw B)
wd_fixture_framed(vcif_40s_alaw_A.frm vcif_40s.h264 a_40s.alaw alaw A)
wd_fixture_framed(vcode_40s_alaw_B.frm vcode_40s.h264 a_40s.alaw alaw B)
# For tests that hold many live streams at once for their ports, not their
# pictures: a tenth of the frames keeps a sanitizer build's simulator
# answering within the device's wait on a loaded machine.
add_custom_command(OUTPUT ${fx}/v176_5fps_B.frm
  COMMAND mkframed -f B -v ${fx}/v176.h264 -r 5 -o ${fx}/v176_5fps_B.frm
  DEPENDS mkframed ${fx}/v176.h264 VERBATIM)
list(APPEND outputs ${fx}/v176_5fps_B.frm)
add_custom_command(OUTPUT ${fx}/vqcif_40s_B.frm
  COMMAND mkframed -f B -v ${fx}/vqcif_40s.h264 -o ${fx}/vqcif_40s_B.frm
  DEPENDS mkframed ${fx}/vqcif_40s.h264 VERBATIM)
list(APPEND outputs ${fx}/vqcif_40s_B.frm)
# Noise makes every picture of v16m spend its bits and differ from every
# other; x264's scene cuts are off, or the noise makes every picture a key
# frame.
add_custom_command(OUTPUT ${fx}/v16m.h264
  COMMAND ${ff} -f lavfi -i testsrc2=size=704x576:rate=25 -t 3.4 -vf noise=alls=12:allf=t
          -c:v libx264 -preset veryfast -threads 2 -g 10 -bf 0
          -x264-params aud=1:repeat-headers=1:nal-hrd=cbr:scenecut=0 -b:v 16M -minrate 16M -maxrate 16M -bufsize 2M
          -f h264 ${fx}/v16m.h264
  VERBATIM)
list(APPEND outputs ${fx}/v16m.h264)
wd_fixture_md5(v16m)
add_custom_command(OUTPUT ${fx}/v16m_B.frm
  COMMAND mkframed -f B -v ${fx}/v16m.h264 -o ${fx}/v16m_B.frm
  DEPENDS mkframed ${fx}/v16m.h264 VERBATIM)
list(APPEND outputs ${fx}/v16m_B.frm)

# Live video and snapshots of the device simulator:
#   v8m.h264 v8m_alaw_A.frm   1920x1080 at 8 Mbit/s, 2 s (the 64-stream benchmark)
#   snap.jpg snap.bmp         one 704x576 picture, JPEG and 24-bit BMP
add_custom_command(OUTPUT ${fx}/v8m.h264
  COMMAND ${ff} -f lavfi -i testsrc2=size=1920x1080:rate=25 -t 2 -c:v libx264 -threads 2 -g 50 -bf 0
          -x264-params aud=1:repeat-headers=1:nal-hrd=cbr -b:v 8M -minrate 8M -maxrate 8M -bufsize 2M
          -f h264 ${fx}/v8m.h264
  VERBATIM)
list(APPEND outputs ${fx}/v8m.h264)
wd_fixture_framed(v8m_alaw_A.frm v8m.h264 a.alaw alaw A)
add_custom_command(OUTPUT ${fx}/snap.jpg ${fx}/snap.bmp
  COMMAND ${ff} -f lavfi -i testsrc2=size=704x576:rate=25 -frames:v 1 ${fx}/snap.jpg
  COMMAND ${ff} -f lavfi -i testsrc2=size=704x576:rate=25 -frames:v 1 -pix_fmt bgr24 ${fx}/snap.bmp
  VERBATIM)
list(APPEND outputs ${fx}/snap.jpg ${fx}/snap.bmp)

add_custom_target(wd_fixtures ALL DEPENDS ${outputs})

# The fixtures the fuzz targets' seeds are cut from (tools/mkframed/FuzzSeeds.cmake),
# so that the fuzz build encodes no others.
get_property(fuzz_fixtures GLOBAL PROPERTY WD_FUZZ_FIXTURES)
list(REMOVE_DUPLICATES fuzz_fixtures)
list(TRANSFORM fuzz_fixtures PREPEND ${fx}/)
add_custom_target(wd_fuzz_fixtures DEPENDS ${fuzz_fixtures})
