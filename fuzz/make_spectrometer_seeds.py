#!/usr/bin/env python3
"""Writes the small seed files of the instrument format fuzz targets (Ocean Optics,
Princeton Instruments SPE, Andor SIF, Avantes, Horiba LabSpec) and of the zip reader:
one per layout each reader knows, made from the layouts the readers document.
Usage: fuzz/make_spectrometer_seeds.py   (writes into fuzz/corpus/)"""
import io
import os
import struct
import zipfile

root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")


def put(target, name, data):
    folder = os.path.join(root, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def procspec(processed=True, x_class="WavelengthDescriptor", y_class="TransmissionIntensityDescriptor"):
    dbl = lambda vs: "".join("<double>%r</double>" % v for v in vs)
    wl = [400.0, 400.5, 401.25, 402.0]
    xml = ("<com.oceanoptics.spectrasuite.processors.ProcessedSpectrum><sourceSpectra>"
           "<com.oceanoptics.omnidriver.spectra.OmniSpectrum><pixelValues>%s</pixelValues>"
           "<channelWavelengths>%s</channelWavelengths></com.oceanoptics.omnidriver.spectra.OmniSpectrum>"
           "</sourceSpectra><certificates><com.oceanoptics.spectrasuite.processors.ProcessedSpectrumCertificate>"
           "<processedPixels reference=\"../../../sourceSpectra/x/pixelValues\"/>"
           "<xUnits class=\"com.oceanoptics.spectrasuite.unitdescriptors.%s\"/>"
           "<yUnits class=\"com.oceanoptics.spectrasuite.unitdescriptors.CountsIntensityDescriptor\"/>"
           "</com.oceanoptics.spectrasuite.processors.ProcessedSpectrumCertificate>"
           % (dbl([1000, 1200, 1500.5, 900]), dbl(wl), x_class))
    if processed:
        xml += ("<com.oceanoptics.spectrasuite.processors.ProcessedSpectrumCertificate>"
                "<processedPixels>%s</processedPixels>"
                "<yUnits class=\"com.oceanoptics.spectrasuite.unitdescriptors.%s\"/>"
                "</com.oceanoptics.spectrasuite.processors.ProcessedSpectrumCertificate>" % (dbl([10.5, 20.25, 30.0, 5.0]), y_class))
    xml += "</certificates></com.oceanoptics.spectrasuite.processors.ProcessedSpectrum>"
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("ps_0.xml", xml.encode("latin-1"))
        z.writestr("OOISignatures.xml", b"<signatures/>")
        z.writestr("OOIVersion.txt", b"1")
    return out.getvalue()


def spe_v2(values, coeffs=(400.0, 0.5), dtype=0):
    h = bytearray(4100)
    struct.pack_into("<H", h, 42, len(values))
    struct.pack_into("<h", h, 108, dtype)
    struct.pack_into("<H", h, 656, 1)
    struct.pack_into("<i", h, 1446, 1)
    struct.pack_into("<f", h, 1992, 2.5)
    h[3101] = len(coeffs) - 1
    struct.pack_into("<6d", h, 3263, *(list(coeffs) + [0.0] * (6 - len(coeffs))))
    h[3321:3331] = b"Wavelength"
    fmt = {0: "f", 3: "H", 2: "h", 1: "i"}[dtype]
    return bytes(h) + struct.pack("<%d%s" % (len(values), fmt), *values)


def spe_v3(values, frames=1):
    h = bytearray(4100)
    struct.pack_into("<H", h, 42, len(values))
    struct.pack_into("<h", h, 108, 3)
    struct.pack_into("<H", h, 656, 1)
    struct.pack_into("<i", h, 1446, frames)
    struct.pack_into("<f", h, 1992, 3.0)
    struct.pack_into("<H", h, 4098, 0x5555)
    data = struct.pack("<%dH" % len(values), *values) * frames
    size = 2 * len(values)
    xml = ('<SpeFormat version="3.0" xmlns="http://www.princetoninstruments.com/spe/2009"><DataFormat>'
           '<DataBlock type="Frame" count="%d" pixelFormat="MonochromeUnsigned16" size="%d" stride="%d">'
           '<DataBlock type="Region" count="1" width="%d" height="1" size="%d" stride="%d" /></DataBlock></DataFormat>'
           '<Calibrations><WavelengthMapping id="1"><Wavelength>%s</Wavelength></WavelengthMapping></Calibrations>'
           '</SpeFormat>' % (frames, size, size, len(values), size, size,
                             ",".join("%.3f" % (500 + 0.25 * i) for i in range(len(values)))))
    struct.pack_into("<Q", h, 678, 4100 + len(data))
    return bytes(h) + data + xml.encode()


def sif(values, coeffs="400.5 0.25 0 0", axis=b"Wavelength", version=65567, flag=b"0\n"):
    n = len(values)
    head = (b"Andor Technology Multi-Channel File\n65538 1\n%d 0 0 1 1504875832 -50 0 0.1\nDU888_BV \n 1024 1024 66\n"
            % version)
    head += b"65538 2048\n65540 1 1 430 1 0 1200.75 500NM\n1 200\n0 SR193i\n-1\n65538 0 1024 1024 0 0 1 1 1 1\n"
    head += b"65540 \x02 \x00 \x01 \x00 \x01 \x00\n" + coeffs.encode() + b"\n0 1 0 0\n0 1 0 0\n422\n13\n13\n1\n"
    head += b"%d\n%s6\nCounts12\nPixel number" % (len(axis), axis)
    head += b"65541 1 %d %d 1 1 1 %d %d\n" % (n, n, n, n)
    head += b"65538 1 1 %d 1 1 1 0\n         0\n" % n
    head += flag
    return head + struct.pack("<%df" % n, *values)


def avs8(values, mode=5, version=b"AVS84", spectra=1):
    n = len(values)
    out = version + bytes([spectra])
    for k in range(spectra):
        rec = bytearray(322)
        extra = 3779 if version == b"AVS84" else 0
        struct.pack_into("<I", rec, 0, 322 + 16 * n + extra)
        rec[5] = mode
        rec[8:18] = b"1904090M1\x00"
        struct.pack_into("<HH", rec, 83, 0, n - 1)
        wl = [500 + 0.5 * i for i in range(n)]
        dark = [100.0] * n
        ref = [2100.0] * n
        rec += struct.pack("<%df" % n, *wl) + struct.pack("<%df" % n, *values) + struct.pack("<%df" % n, *dark)
        rec += struct.pack("<%df" % n, *ref) + b"\x00" * 10 + b"\x00" * extra
        out += bytes(rec)
    return out


def avs6(values, three=True, version=70.0):
    n = len(values)
    if version == 70.0:
        h = bytearray(400)
        struct.pack_into("<f", h, 0, 70.0)
        struct.pack_into("<5f", h, 296, 232.0, 0.5, 0.0, 0.0, 0.0)
        struct.pack_into("<ff", h, 316, 0.0, float(n - 1))
    else:
        h = bytearray(76)
        struct.pack_into("<f", h, 0, 60.0)
        struct.pack_into("<5f", h, 4, 232.0, 0.5, 0.0, 0.0, 0.0)
        struct.pack_into("<ff", h, 60, 0.0, float(n - 1))
    data = b""
    for v in values:
        data += struct.pack("<fff", v, 2000.0, 10.0) if three else struct.pack("<f", v)
    return bytes(h) + data + struct.pack("<fff", 23.16, 5, 0)


put("spectra_procspec_fuzz", "transmission", procspec())
put("spectra_procspec_fuzz", "raw_only", procspec(processed=False))
put("spectra_procspec_fuzz", "pixel_axis", procspec(x_class="PixelDescriptor", y_class="AbsorbanceIntensityDescriptor"))
put("spectra_ocean_txt_fuzz", "spectrasuite",
    b"SpectraSuite Data File\r\n++++++++++++++++++++++++++++++++++++\r\nXAxis mode: Wavelengths\r\n"
    b"Number of Pixels in Processed Spectrum: 4\r\n>>>>>Begin Processed Spectral Data<<<<<\r\n"
    b"400.1\t10.5\r\n400.6\t11\r\n401.1\t-2.5E1\r\n401.6\t3,25\r\n>>>>>End Processed Spectral Data<<<<<\r\n")
put("spectra_ocean_txt_fuzz", "oceanview",
    b"Data from x.txt Node\n\rXAxis mode: Raman Shifts\nNumber of Pixels in Spectrum: 5\n>>>>>Begin Spectral Data<<<<<\n"
    b"1.8792E2\t18.995E0\n1.8839E2\t33.852E0\n1.8886E2\t50.336E0\n")
put("spectra_spe_fuzz", "v2_float", spe_v2([1.5, 2.5, 3.0, 4.25, 0.0, -1.0]))
put("spectra_spe_fuzz", "v2_uint16_pixels", spe_v2([1, 2, 3, 65535], coeffs=(0.0,), dtype=3))
put("spectra_spe_fuzz", "v3_two_frames", spe_v3([100, 200, 300, 400, 500], frames=2))
put("spectra_sif_fuzz", "wavelength", sif([1.0, 2.0, 3.5, 4.0, 8.0]))
put("spectra_sif_fuzz", "raman_flag_one", sif([1.0, 2.0, 3.5], axis=b"Raman shift", flag=b"1\n             1122186\n"))
put("spectra_avantes_fuzz", "avs84_reflectance", avs8([1100.0, 1600.0, 2100.0]))
put("spectra_avantes_fuzz", "avs82_two_scopes", avs8([1100.0, 1600.0], mode=0, version=b"AVS82", spectra=2))
put("spectra_avantes_fuzz", "trm70", avs6([10.0, 1000.0, 1500.0, 2000.0]))
put("spectra_avantes_fuzz", "roh60", avs6([10.0, 20.0, 30.0], three=False, version=60.0))
put("spectra_avantes_txt_fuzz", "transmittance",
    b"0606052U1- \r\nIntegration time: 23.16 ms\r\nAverage: 5 scans\r\n"
    b"Wave   ;Dark     ;Ref      ;Sample   ;Transmittance\r\n[nm]   ;[counts] ;[counts] ;[counts] ;[% transmittance] \r\n"
    b"232.08;-7.1500;84.900;25.700;35.687\r\n232.25;3.9500;84.350;17.250;16.542\r\n232.42;-12.550;86.900;29.100;41.880\r\n")
put("spectra_avantes_txt_fuzz", "scope_decimal_comma",
    b"Wave;Sample\r\n[nm];[counts]\r\n500,5;100,25\r\n501,0;101\r\n501,5;99,5\r\n")
put("spectra_labspec_fuzz", "single",
    b"#Acq. time (s)=\t1\n#Laser=\t532nm_Edge\n#Spectro (cm-\xb9)=\t940.815\n46.6417\t37\n48.4857\t33\n50.33\t35\n")
put("spectra_labspec_fuzz", "series_nm",
    b"#Acq. time (s)=\t1\n#Spectro (nm)=\t600\n\t\t500\t501\t502\n0\t0\t1\t2\t3\n0\t1\t4\t5\t6\n")
z = io.BytesIO()
with zipfile.ZipFile(z, "w", zipfile.ZIP_DEFLATED) as f:
    f.writestr("a.xml", b"<a>" + b"x" * 2000 + b"</a>")
    f.writestr("b.txt", b"stored", compress_type=zipfile.ZIP_STORED)
put("basics_zip_fuzz", "deflated_and_stored", z.getvalue())
