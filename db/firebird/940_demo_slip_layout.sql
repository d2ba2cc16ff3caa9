-- The stored slip layout of the demo: it adds a barcode (Interleaved 2 of 5, the default of a
-- stored barcode) with a fixed ten-digit caption to the free space of every slip. The host's
-- layout list beside the library names it for company 01, establishment 01 (scripts/demo).
INSERT INTO DRV (CLASS_CODIGO, CODIGO, FORMULARIO) VALUES (7, 1,
'<?xml version="1.0" encoding="Windows-1252"?>
<report>
  <controls>
    <rbnPropaganda:TRpBand>
      <controls>
        <rbcDemo:TRpBarCode>
          <visible>true</visible>
          <left>520</left>
          <top>150</top>
          <width>200</width>
          <height>60</height>
          <color>16777215</color>
          <font>
            <name>Arial</name>
            <size>8</size>
            <style>
              <fsbold>false</fsbold>
              <fsitalic>false</fsitalic>
              <fsunderline>false</fsunderline>
              <fsstrikeout>false</fsstrikeout>
            </style>
          </font>
          <caption>2024030001</caption>
          <controls/>
        </rbcDemo:TRpBarCode>
      </controls>
    </rbnPropaganda:TRpBand>
  </controls>
</report>');
